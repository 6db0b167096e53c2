// The extract commands: the tree's context menu and activating a file, each opening the dialog.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "app/tarnwick_frame.h"
#include "archive/name_text.h"
#include "extract/extract_dialog.h"
#include "gui_test_util.h"
#include "quick_clicks.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// What an extract dialog showed when it was opened.
struct ExtractSeen {
    // Stays 0 until a dialog opens, so the tests poll it to learn that the dialog was handled;
    // asserting exactly 1 also catches a dialog opened twice.
    int count = 0;
    wxString title;
    std::vector<wxString> labels;
    wxString destination;
};

// wxTEST_DIALOG hands the dialog to OnInvoked in place of running its modal loop, so the tests
// read a fully built dialog without a user having to close it.
class ExpectExtractDialog : public wxExpectModalBase<ExtractDialog, ExpectExtractDialog> {
public:
    explicit ExpectExtractDialog(ExtractSeen& seen) : m_seen(&seen) {}

protected:
    // Const by the base class's signature, which is why the findings go out through the m_seen
    // pointer and not into members of this object.
    int OnInvoked(ExtractDialog* dialog) const override
    {
        ++m_seen->count;
        m_seen->title = dialog->GetTitle();
        // Cleared first, so that labels of an earlier dialog cannot satisfy a check on a later
        // one.
        m_seen->labels.clear();
        for (const wxWindow* child : dialog->GetChildren())
            if (const auto* text = dynamic_cast<const wxStaticText*>(child))
                m_seen->labels.push_back(text->GetLabel());
        // The field is found by its window name. If it were missing, destination would stay empty
        // and the EndsWith checks would fail.
        if (const auto* field = dynamic_cast<const wxTextCtrl*>(dialog->FindWindow("destination")))
            m_seen->destination = field->GetValue();
        // The caller sees a cancelled dialog, so these tests check what is offered without going
        // on to extract.
        return wxID_CANCEL;
    }
    wxString GetDefaultDescription() const override { return "the extract dialog"; }

private:
    // Not owned: it points to a local of the test, which must outlive the wxTEST_DIALOG statement.
    ExtractSeen* m_seen;
};

// Compares whole labels, not parts: "ep" does not match "ep/", and an empty string matches only a
// label that is blank.
bool shows(const ExtractSeen& seen, const wxString& label)
{
    return std::find(seen.labels.begin(), seen.labels.end(), label) != seen.labels.end();
}

// ep (file top.txt) > data (stored as "data") > art (stored as "data/art", files readme.txt, b).
ArchiveSpec extract_spec()
{
    // The name \xE9 is a single byte that is not valid UTF-8 before a dot, so this file exercises
    // the conversion of names to text.
    DirSpec art{.name = "art", .files = {file("readme.txt", 5), file("b\xE9.txt", 6)},
                .stored_name = "data/art"};
    DirSpec data{.name = "data", .files = {file("d.txt", 1)}, .dirs = {art}};
    DirSpec other{.name = "other"};
    DirSpec root{.files = {file("top.txt", 3)}, .dirs = {data, other}};
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = root}}};
}

// Every test starts with the same archive shown and with handles to its directories. The menu hook
// from SetUp stays in place, so a test only has to right-click to have the first item chosen.
class FrameExtractTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->Raise();
        frame->ShowArchive(open_spec(extract_spec()));
        settle();
        // Holding the archive keeps the raw directory handles below valid. Each lookup starts from
        // the handle found before it, and art is looked up by its stored name, "data/art".
        archive = frame->GetTreeModel()->GetArchive();
        entry = child_dir(*archive, nullptr, "ep");
        data = child_dir(*archive, entry, "data");
        art = child_dir(*archive, data, "data/art");
        // Menus opened by the tree: note what they offer; the first item is chosen.
        choose_first_menu_item(frame->GetTreeView(), [this](const wxMenu& menu) {
            // Counted per menu opened, so a test can also prove that none appeared.
            ++menus;
            menu_items.clear();
            // Label and id are joined into one string so that a single comparison covers both.
            // GetItemLabel keeps the "&" of the mnemonic.
            for (const wxMenuItem* item : menu.GetMenuItems())
                menu_items.push_back(item->GetItemLabel() + "#" + std::to_string(item->GetId()));
        });
    }

    std::shared_ptr<Archive> archive;
    // The same pointers serve as item ids in the tree, which is why they can be compared directly
    // with GetSelection().GetID().
    const void* entry = nullptr;
    const void* data = nullptr;
    const void* art = nullptr;
    int menus = 0;
    std::vector<wxString> menu_items;
};

TEST_F(FrameExtractTest, ExtractOnADirectoryOtherThanTheSelectedOne)
{
    frame->GetTreeView()->Expand(item_of(data));
    settle();
    ASSERT_EQ(frame->GetTreeView()->GetSelection().GetID(), entry);

    ExtractSeen seen;
    wxTEST_DIALOG(
        {
            right_click(row_point(frame->GetTreeView(), art));
            settle_until([&] { return seen.count > 0; });
        },
        ExpectExtractDialog(seen));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(menu_items, std::vector<wxString>{"&Extract#" + std::to_string(wxID_EXECUTE)});
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.title, "Extract Directory");
    EXPECT_TRUE(shows(seen, "data/art/"));
    EXPECT_TRUE(seen.destination.EndsWith("/data/art/")) << seen.destination;
    // Tree and list stay together on the selected directory: the right-clicked one was only
    // what is extracted.
    EXPECT_EQ(frame->GetFileListModel()->GetDirectory(), entry);
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), entry);

    // A click on the directory the tree shows selected lists it, as before.
    wxUIActionSimulator input;
    input.MouseMove(row_point(frame->GetTreeView(), art));
    settle(20);
    input.MouseClick();
    EXPECT_TRUE(settle_until([&] { return frame->GetFileListModel()->GetDirectory() == art; }));
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), art);
}

// The window passes an entry point's empty path; the dialog names it and proposes a folder of
// its name, so that its files never land loose among the user's own.
TEST_F(FrameExtractTest, ExtractOnAnEntryPointNamesItAndProposesItsOwnFolder)
{
    wxUIActionSimulator input;
    input.MouseMove(row_point(frame->GetTreeView(), data));
    settle(20);
    input.MouseClick();
    ASSERT_TRUE(settle_until([&] { return frame->GetFileListModel()->GetDirectory() == data; }));
    settle(500); // past the double-click time
    ExtractSeen seen;
    wxTEST_DIALOG(
        {
            right_click(row_point(frame->GetTreeView(), entry));
            settle_until([&] { return seen.count > 0; });
        },
        ExpectExtractDialog(seen));
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.title, "Extract Directory");
    EXPECT_TRUE(shows(seen, "ep"));
    EXPECT_TRUE(seen.destination.EndsWith("/ep/")) << seen.destination;
    EXPECT_EQ(frame->GetFileListModel()->GetDirectory(), data);
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), data);
}

TEST_F(FrameExtractTest, RightClickOnTheEmptyAreaShowsNoMenu)
{
    wxDataViewCtrl* tree = frame->GetTreeView();
    const wxSize size = tree->GetClientSize();
    // Half way across and 10 pixels above the bottom edge, below the few rows of this tree. The
    // simulated mouse needs screen coordinates, hence the conversion.
    right_click(tree->ClientToScreen(wxPoint(size.x / 2, size.y - 10)));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // menu time to appear.
    settle(100);
    EXPECT_EQ(menus, 0);
}

TEST_F(FrameExtractTest, ActivatingAFileExtractsIt)
{
    struct Case {
        const void* directory;
        std::string file;
        bool by_key;
        wxString name;
    };
    // Mouse and keyboard are each tried at two depths. top.txt lies in the root and gets no
    // prefix, while d.txt becomes "data/d.txt"; the odd byte is passed through name_text to get
    // the expected text.
    const Case cases[] = {
        {art, "readme.txt", false, "data/art/readme.txt"},
        {art, "b\xE9.txt", true, wxString("data/art/") + wxString(name_text("b\xE9.txt"))},
        {entry, "top.txt", false, "top.txt"},
        {data, "d.txt", true, "data/d.txt"},
    };
    wxDataViewCtrl* list = frame->GetFileListView();
    for (const Case& c : cases) {
        // Sets the list directly, without the tree; the rows must have settled before a point on
        // one can be computed.
        frame->GetFileListModel()->SetDirectory(archive, c.directory);
        settle();
        const void* handle = file_in(*archive, c.directory, c.file);
        const wxDataViewItem row = frame->GetFileListModel()->FindHandle(handle);
        ExtractSeen seen;
        wxTEST_DIALOG(
            {
                wxUIActionSimulator input;
                input.MouseMove(row_point(list, row.GetID()));
                settle(20);
                if (c.by_key) {
                    // The click selects the row and focuses the list, so that Return activates
                    // this file.
                    input.MouseClick();
                    settle(20);
                    input.Char(WXK_RETURN);
                } else {
                    input.MouseDblClick();
                }
                settle_until([&] { return seen.count > 0; });
            },
            ExpectExtractDialog(seen));
        // Names the case in any failure below, since all cases share the same lines.
        SCOPED_TRACE(c.name.utf8_string());
        settle(500); // past the double-click time, so the next clicks start afresh
        ASSERT_EQ(seen.count, 1);
        EXPECT_EQ(seen.title, "Extract File");
        EXPECT_TRUE(shows(seen, c.name));
        EXPECT_TRUE(seen.destination.EndsWith("/" + c.name)) << seen.destination;
    }
}

// A right click soon after a left click on another row: the left click's selection is the
// user's, and the context menu must not take it back.
TEST_F(FrameExtractTest, RightClickRightAfterALeftClickKeepsTheNewSelection)
{
    frame->GetTreeView()->Expand(item_of(data));
    settle(500);
    ASSERT_EQ(frame->GetTreeView()->GetSelection().GetID(), entry);

    ExtractSeen seen;
    wxTEST_DIALOG(
        {
            QuickClicks({{row_point(frame->GetTreeView(), data), 1},
                         {row_point(frame->GetTreeView(), art), 3}});
            settle_until([&] { return seen.count > 0; });
        },
        ExpectExtractDialog(seen));
    ASSERT_EQ(seen.count, 1);
    EXPECT_TRUE(shows(seen, "data/art/"));
    // Three outcomes are possible here: entry would mean the old selection was restored, art that
    // the right click selected its row, and data is the one wanted.
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), data);
}

// A damaged list shows as one marker row; there is nothing in it to extract.
TEST_F(FrameExtractTest, TheMarkerOfADamagedListOffersNoExtract)
{
    // The range 1000 to 1001 lies far beyond the few directories of this archive, so the list
    // below "damaged" cannot be read.
    DirSpec damaged{.name = "damaged", .first_directory = 1000, .end_directory = 1001};
    DirSpec root{.files = {file("top.txt", 3)}, .dirs = {damaged}};
    frame->ShowArchive(open_spec(ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = root}}}));
    settle();
    // Replaces the fixture's archive; entry, data and art still refer to the previous one and must
    // not be used from here on.
    archive = frame->GetTreeModel()->GetArchive();
    const void* broken = child_dir(*archive, child_dir(*archive, nullptr, "ep"), "damaged");
    frame->GetTreeView()->Expand(item_of(broken));
    settle(100);
    // Makes sure the damage was noticed as intended; without the marker the right click below
    // would prove nothing.
    ASSERT_EQ(archive->directories(broken).first, corrupt_item);

    right_click(row_point(frame->GetTreeView(), corrupt_item));
    settle(100);
    EXPECT_EQ(menus, 0);
}

} // namespace

namespace {

wxMenuItem* archive_menu_item(TarnwickFrame* frame, const wxString& label)
{
    wxMenu* menu = frame->GetMenuBar()->GetMenu(frame->GetMenuBar()->FindMenu("Archive"));
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetItemLabelText() == label)
            return item;
    return nullptr;
}

// Extract is where people look for it: the Archive menu, Ctrl+E and the toolbar, on the selected
// file, the selected sub-directory or else the directory shown; Extract All takes everything.
TEST_F(FrameExtractTest, TheArchiveMenuAndTheToolbarExtract)
{
    wxMenuItem* extract = archive_menu_item(frame, L"Extract\u2026");
    wxMenuItem* all = archive_menu_item(frame, L"Extract All\u2026");
    ASSERT_NE(extract, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(extract->GetItemLabel(), L"&Extract\u2026\tCtrl+E");
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    std::vector<wxString> labels;
    for (int i = 0; i < static_cast<int>(tools->GetToolsCount()); ++i)
        labels.push_back(tools->GetToolByPos(i)->GetLabel());
    EXPECT_EQ(labels, (std::vector<wxString>{"Open", "Extract", "Test", "Find"}));
    EXPECT_EQ(tools->GetToolByPos(1)->GetId(), extract->GetId());

    // Nothing selected: the directory shown, the entry point.
    wxDataViewCtrl* list = frame->GetFileListView();
    ArchiveFileListModel* model = frame->GetFileListModel();
    ExtractSeen seen;
    list->SetFocus();
    settle();
    wxUIActionSimulator input;
    wxTEST_DIALOG(
        {
            input.Char('E', wxMOD_CONTROL);
            settle_until([&] { return seen.count > 0; });
        },
        ExpectExtractDialog(seen));
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.title, "Extract Directory");
    EXPECT_TRUE(shows(seen, "ep")) << "the entry point, named";

    // The selected sub-directory, from the toolbar.
    ASSERT_TRUE(model->IsDirectoryRow(model->GetItem(0)));
    list->Select(model->GetItem(0));
    // A command from the toolbar or the menu, answered by cancelling the dialog it opens.
    const auto command = [&](wxEventType type, int id) {
        wxTEST_DIALOG(
            {
                wxCommandEvent event(type, id);
                frame->ProcessWindowEvent(event);
            },
            ExpectExtractDialog(seen));
    };
    command(wxEVT_TOOL, extract->GetId());
    EXPECT_EQ(seen.count, 2);
    EXPECT_TRUE(shows(seen, "data/")) << "the directory data";

    // A selected file.
    list->UnselectAll();
    list->Select(model->FindHandle(file_in(*archive, entry, "top.txt")));
    command(wxEVT_MENU, extract->GetId());
    EXPECT_EQ(seen.count, 3);
    EXPECT_EQ(seen.title, "Extract File");
    EXPECT_TRUE(shows(seen, "top.txt"));

    // Everything.
    command(wxEVT_MENU, all->GetId());
    EXPECT_EQ(seen.count, 4);
    EXPECT_EQ(seen.title, "Extract Directory");
    EXPECT_FALSE(shows(seen, "ep")) << "every entry point, not one";
    // The selection is left as it was.
    EXPECT_EQ(model->GetDirectory(), entry);
}

} // namespace
