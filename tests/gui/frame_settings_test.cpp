// The window comes back as the user left it: size, place, sash, columns, order, folders.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "app/settings.h"
#include "app/archive_opener.h"
#include "app/tarnwick_frame.h"
#include "extract/destination_choice.h"
#include "gui_test_util.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// The sizes do not follow the names: by size descending the order is p, r, q, which neither the
// names nor an ascending sort would give.
ArchiveSpec listed_spec()
{
    DirSpec root{.files = {file("p", 300), file("q", 100), file("r", 200)}};
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = root}}};
}

// Where the open dialog started.
class ExpectOpenDialogIn : public wxExpectModalBase<wxFileDialog, ExpectOpenDialogIn> {
public:
    // Keeps the address of the caller's string, which must outlive the expectation.
    explicit ExpectOpenDialogIn(wxString& directory) : m_directory(&directory) {}

protected:
    // Called in place of showing the dialog. Cancelling ends ShowOpenDialog without a file being
    // chosen.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        *m_directory = dialog->GetDirectory();
        return wxID_CANCEL;
    }

private:
    // A pointer, because OnInvoked is const and still has to hand its result out.
    wxString* m_directory;
};

// Gives each test an empty directory and a settings path in it with no file yet. A test may write
// that file first, then starts one window after another on the same path, so whatever passes
// between them goes through the file.
class FrameSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The remembered folder is kept outside the window and outlasts it, so it is cleared here
        // to keep one test from affecting the next.
        RememberExtractDirectory(wxString());
        directory = temp_dir() + "/frame-settings";
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        path = directory + "/tarnwick.conf";
    }

    TarnwickFrame* Start()
    {
        auto* frame = new TarnwickFrame(std::make_shared<Settings>(path));
        frame->Show(true);
        // The simulated mouse clicks on whatever lies at a screen position, so the window has to
        // be on top.
        frame->Raise();
        settle();
        return frame;
    }

    // As the user closes it: the close request, not a bare destruction.
    static void Close(TarnwickFrame* frame)
    {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            // Children report their destruction through the frame too; only the frame's own event
            // counts.
            if (event.GetEventObject() == frame)
                destroyed = true;
            event.Skip();
        });
        frame->Close(false);
        EXPECT_TRUE(settle_until([&] { return destroyed; }));
    }

    // Replaces the whole file. The temporary stream is closed at the end of the statement, so a
    // window started next reads the full text.
    void WriteSettings(const std::string& text) const { std::ofstream(path) << text; }

    // Gives the model columns from left to right as displayed. With the order 3,0,2,1,4, element 0
    // is 3: the column showing model column 3 stands first.
    static std::vector<unsigned int> ColumnOrder(wxDataViewCtrl* list)
    {
        std::vector<unsigned int> order(list->GetColumnCount());
        for (unsigned int i = 0; i < list->GetColumnCount(); ++i) {
            wxDataViewColumn* column = list->GetColumn(i);
            order[static_cast<size_t>(list->GetColumnPosition(column))] = column->GetModelColumn();
        }
        return order;
    }

    // Finds a column by what it shows, wherever it stands. Gives nullptr if there is none; the
    // tests use the result directly and so ask only for model columns that the list has.
    static wxDataViewColumn* ModelColumn(wxDataViewCtrl* list, unsigned int modelColumn)
    {
        for (unsigned int i = 0; i < list->GetColumnCount(); ++i) {
            if (list->GetColumn(i)->GetModelColumn() == modelColumn)
                return list->GetColumn(i);
        }
        return nullptr;
    }

    std::string directory;
    std::string path;
};

// The first run, and any run whose file says nothing usable, looks exactly like a window built
// without settings.
TEST_F(FrameSettingsTest, WithoutUsableSettingsTheWindowStartsAsOnTheFirstRun)
{
    // In turn: no file at all, bytes that form no settings, values that are out of range or not
    // numbers, and lists that are too short, repeat a column or hold a negative width. The empty
    // case must stay first, as it writes nothing and relies on SetUp having removed the file.
    const std::string cases[] = {
        "",
        "\x01\x02[Window\nWidth\n\xff\xfe=\n",
        "[Window]\nWidth=50\nHeight=-3\nX=abc\nSash=0\nMaximized=7\n"
        "[FileList]\nWidths=1,2,3\nOrder=0,0,1,2\nSortColumn=9\nSortAscending=x\n",
        "[FileList]\nWidths=300,100,100,-1\nOrder=3,2,1\n",
    };
    // The first run's widths, as a window without settings has them.
    std::vector<int> firstWidths;
    {
        auto* fresh = new TarnwickFrame();
        fresh->Show(true);
        settle();
        for (unsigned int i = 0; i < fresh->GetFileListView()->GetColumnCount(); ++i)
            firstWidths.push_back(fresh->GetFileListView()->GetColumn(i)->GetWidth());
        fresh->Destroy();
        settle(5);
    }
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        if (!text.empty())
            WriteSettings(text);
        TarnwickFrame* frame = Start();
        EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
        const int width = frame->GetClientRect().width;
        // A quarter of the client width, cut to a whole number in the same way as the expected
        // value.
        EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), static_cast<int>(width * 0.25));
        wxDataViewCtrl* list = frame->GetFileListView();
        ASSERT_EQ(list->GetColumnCount(), firstWidths.size());
        for (unsigned int i = 0; i < list->GetColumnCount(); ++i) {
            EXPECT_EQ(list->GetColumn(i)->GetModelColumn(), i);
            EXPECT_EQ(list->GetColumn(i)->GetWidth(), firstWidths[i]);
        }
        EXPECT_EQ(ColumnOrder(list), (std::vector<unsigned int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(frame->GetFileListModel()->GetSortColumn(), -1);
        EXPECT_EQ(list->GetSortingColumn(), nullptr);
        frame->Destroy();
        settle(5);
    }
}

TEST_F(FrameSettingsTest, ArrangementComesBackAfterARestart)
{
    const std::string archive = write_archive(listed_spec(), "remembered.sga");
    TarnwickFrame* first = Start();
    first->OpenArchive(archive);
    first->SetSize(wxRect(40, 30, 1000, 700));
    settle();
    first->GetSplitter()->SetSashPosition(333);
    wxDataViewCtrl* list = first->GetFileListView();
    list->GetColumn(0)->SetWidth(222);
    settle();

    // Sorted by size, descending, with the header as a user does it.
    const int x = list->GetColumn(0)->GetWidth() + list->GetColumn(1)->GetWidth() / 2;
    const int y = list->GetItemRect(first->GetFileListModel()->GetItem(0), list->GetColumn(0)).y;
    wxUIActionSimulator input;
    for (int click = 0; click < 2; ++click) {
        input.MouseMove(list->ClientToScreen(wxPoint(x, y / 2)));
        settle(20);
        input.MouseClick();
        settle(50);
    }
    ASSERT_TRUE(settle_until([&] { return first->GetFileListModel()->GetSortColumn() == 1; }));
    ASSERT_FALSE(first->GetFileListModel()->IsSortAscending());
    const wxRect geometry = first->GetRect();
    Close(first);
    ASSERT_TRUE(std::filesystem::exists(path));

    TarnwickFrame* second = Start();
    EXPECT_EQ(second->GetRect(), geometry);
    EXPECT_EQ(second->GetSize(), wxSize(1000, 700));
    EXPECT_EQ(second->GetSplitter()->GetSashPosition(), 333);
    list = second->GetFileListView();
    EXPECT_EQ(ModelColumn(list, 0)->GetWidth(), 222);
    EXPECT_EQ(second->GetFileListModel()->GetSortColumn(), 1);
    EXPECT_FALSE(second->GetFileListModel()->IsSortAscending());
    EXPECT_EQ(list->GetSortingColumn(), ModelColumn(list, 1));
    EXPECT_FALSE(ModelColumn(list, 1)->IsSortOrderAscending());

    // The next archive is listed in the remembered order, and the open dialog starts beside the
    // last one.
    second->OpenArchive(archive);
    settle();
    ArchiveFileListModel* rows = second->GetFileListModel();
    ASSERT_EQ(rows->GetCount(), 3u);
    wxString names;
    for (unsigned int row = 0; row < rows->GetCount(); ++row)
        names += value_of(*rows, rows->GetItem(row), 0);
    EXPECT_EQ(names, "prq");
    wxString started;
    wxTEST_DIALOG(second->GetOpener().ShowOpenDialog(), ExpectOpenDialogIn(started));
    EXPECT_EQ(started, wxString(temp_dir()));
    second->Destroy();
    settle(5);
}

TEST_F(FrameSettingsTest, ColumnOrderAndFoldersComeFromTheFile)
{
    const std::string extractedTo = directory + "/out";
    std::filesystem::create_directories(extractedTo);
    // Together wider than the list, so that the toolkit does not stretch the last column. As a
    // file from before the From column says it: that column comes last.
    WriteSettings("[FileList]\nWidths=311,260,270,280\nOrder=3,0,2,1\n"
                  "[Folders]\nLastArchive=" + directory + "\nLastExtract=" + extractedTo + "\n");
    TarnwickFrame* frame = Start();
    wxDataViewCtrl* list = frame->GetFileListView();
    EXPECT_EQ(ColumnOrder(list), (std::vector<unsigned int>{3, 0, 2, 1, 4}));
    // Saved in a larger window, they fit the list as it is now, in the same proportions: the
    // last column stays in view.
    settle();
    int total = 0;
    for (unsigned int model = 0; model < 4; ++model)
        total += ModelColumn(list, model)->GetWidth();
    EXPECT_LE(total, list->GetClientSize().x + 2) << "every column in view";
    EXPECT_GT(total, list->GetClientSize().x - 40) << "and the width used";
    // Modified, Name and Packed Size keep their proportions; the last, Size, may take more.
    const double scale = ModelColumn(list, 0)->GetWidth() / 311.0;
    EXPECT_LT(scale, 0.7);
    EXPECT_NEAR(ModelColumn(list, 3)->GetWidth(), 280 * scale, 2.0);
    EXPECT_NEAR(ModelColumn(list, 2)->GetWidth(), 270 * scale, 2.0);
    std::vector<int> shown;
    for (unsigned int model = 0; model < 5; ++model)
        shown.push_back(ModelColumn(list, model)->GetWidth());
    EXPECT_EQ(DefaultExtractDirectory(), wxString(extractedTo + "/"));

    // Saved back as shown, the user having changed nothing.
    Close(frame);
    const Settings saved(path);
    EXPECT_EQ(saved.ReadIntList("FileList/Order", 5, 0, 4), (std::vector<int>{3, 0, 2, 1, 4}));
    const std::vector<int> savedWidths = saved.ReadIntList("FileList/Widths", 5, 0, 1000);
    ASSERT_EQ(savedWidths.size(), 5u);
    // What the window showed, fitted.
    EXPECT_EQ(std::vector<int>(savedWidths.begin(), savedWidths.begin() + 3),
              std::vector<int>(shown.begin(), shown.begin() + 3));
    EXPECT_EQ(saved.ReadString("Folders/LastArchive"), wxString(directory));
    EXPECT_EQ(saved.ReadString("Folders/LastExtract"), wxString(extractedTo));

    // A remembered folder that has gone leaves the documents directory as the base.
    std::filesystem::remove_all(extractedTo);
    EXPECT_NE(DefaultExtractDirectory(), wxString(extractedTo + "/"));
    RememberExtractDirectory(wxString());
}

} // namespace
