// Archive > Test Archive: the menu, a modeless dialog whose result is read back from its own
// controls, the list of problems and its copy, going to a problem's file, stopping a long test,
// and Escape.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/tarnwick_frame.h"
#include "archive/open_archive.h"
#include "io/mapped_file.h"
#include "gui_test_util.h"
#include "verify/test_dialog.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;

namespace {

// Drives the archive test from the menu command to the finished dialog. A recipe is written to
// disk and opened in the frame, the command is sent as a menu event, and the modeless dialog is
// then found by its window name among the frame's children. Results are read from the dialog's own
// controls once it is no longer running, so waiting has to come before reading. The recipes cover
// an intact archive, one with a duplicate name and a damaged stream, and one large enough to be
// stopped midway.
FileSpec packed_file(const std::string& name, std::size_t size)
{
    FileSpec f = file(name, static_cast<std::uint32_t>(size));
    f.storage = Storage::zlib;
    return f;
}

class FrameTestArchiveTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The dialog goes before its parent frame, which the base class destroys. A test that
        // closed the dialog itself finds none here.
        if (TestDialog* dialog = FindDialog())
            dialog->Destroy();
        FrameTest::TearDown();
    }

    // Chooses Archive > Test Archive as the menu would deliver it.
    void ChooseTestArchive()
    {
        const int id = frame->GetMenuBar()->FindMenuItem("Archive", "Test Archive");
        // A failed assertion leaves only this helper, not the test that called it. RunTest() then
        // finds no dialog and returns null, which its callers assert on.
        ASSERT_NE(id, wxNOT_FOUND);
        wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
        frame->UpdateWindowUI(); // the menu's state, as opening it would refresh it
        ASSERT_TRUE(item->IsEnabled());
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    TestDialog* FindDialog() const
    {
        // Null when no window has the name, and also when the one that has it is of another type.
        return dynamic_cast<TestDialog*>(wxWindow::FindWindowByName(TestDialog::windowName, frame));
    }

    TestDialog* RunTest(const ArchiveSpec& recipe, const std::string& name)
    {
        frame->OpenArchive(write_archive(recipe, name));
        settle();
        ChooseTestArchive();
        TestDialog* dialog = FindDialog();
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(dialog->IsShown());
        // The wait gives up after about ten seconds and the dialog is returned either way, so
        // callers judge the outcome by IsRunning() or the result text.
        settle_until([&] { return !dialog->IsRunning(); }, 10000);
        return dialog;
    }
};

TEST_F(FrameTestArchiveTest, ArchiveMenuSitsAfterFileAndEditBeforeHelp)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Archive");
    EXPECT_EQ(bar->GetMenuLabel(3), "&View");
    EXPECT_EQ(bar->GetMenuLabel(4), "&Help");
    // Open, Open Folder..., Recent Archives, Exit.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 4u);
    const wxMenuItemList& items = bar->GetMenu(2)->GetMenuItems();
    // Extract..., Extract All..., a separator, Test Archive.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.back()->GetItemLabel(), "&Test Archive\tCtrl+T");

    // Nothing to test or extract before an archive is shown.
    frame->UpdateWindowUI();
    for (const wxMenuItem* item : items)
        EXPECT_FALSE(item->IsEnabled() && !item->IsSeparator()) << item->GetItemLabel();
}

TEST_F(FrameTestArchiveTest, ASoundArchiveSaysSoAndTheWindowStaysUsable)
{
    // Two files here and one in the sub-directory make the 3 of the expected result, so the count
    // shows that the test went down into d.
    DirSpec root{.files = {file("a.txt", 100), packed_file("b.bin", 5000)},
                 .dirs = {{.name = "d", .files = {packed_file("c.bin", 300)}}}};
    TestDialog* dialog = RunTest({.version = 2, .entry_points = {{"Main", root}}}, "sound.sga");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetResultText(), "No problems found in 3 files");
    EXPECT_FALSE(dialog->GetProblemList()->IsShown());
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(FrameTestArchiveTest, ProblemsAreListedAndCopiedAsText)
{
    FileSpec bad = packed_file("bad.bin", 4000);
    bad.packed = sga_test::encode(bad.content, Storage::zlib);
    bad.packed->back() ^= 1;
    DirSpec root{.files = {file("same", 10), file("same", 20), bad}};
    TestDialog* dialog = RunTest({.version = 7, .entry_points = {{"Main", root}}}, "damaged.sga");
    ASSERT_TRUE(dialog);

    wxListCtrl* list = dialog->GetProblemList();
    EXPECT_TRUE(list->IsShown());
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), "Main/same");
    EXPECT_EQ(list->GetItemText(0, 1),
              "warning: two files of this name: extracting, the second overwrites the first");
    EXPECT_EQ(list->GetItemText(1, 0), "Main/bad.bin");
    // Grown for its list, the dialog is still centred on the window.
    EXPECT_NEAR(dialog->GetScreenRect().GetX() + dialog->GetSize().x / 2,
                frame->GetScreenRect().GetX() + frame->GetSize().x / 2, 20);
    // The pointer on a problem: the whole of it as a tooltip.
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    wxUIActionSimulator pointer;
    pointer.MouseMove(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)));
    EXPECT_TRUE(settle_until([&] {
        return list->GetToolTipText() ==
               "Main/bad.bin: the stream's Adler-32 does not match its content";
    })) << list->GetToolTipText();
    EXPECT_EQ(list->GetItemText(1, 1), "the stream's Adler-32 does not match its content");
    EXPECT_EQ(dialog->GetResultText(), "3 files, 4 030 bytes tested: 1 problem, 1 warning");

    const wxString expected =
        "Main/same: warning: two files of this name: extracting, the second overwrites the "
        "first\nMain/bad.bin: the stream's Adler-32 does not match its content\n"
        "3 files, 4 030 bytes tested: 1 problem, 1 warning\n";
    EXPECT_EQ(dialog->GetReportText(), expected);

    // The Copy button, then the clipboard read back as another program would.
    wxWindow* copy = dialog->FindWindow(wxID_COPY);
    ASSERT_TRUE(copy && copy->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, wxID_COPY);
    click.SetEventObject(copy);
    copy->ProcessWindowEvent(click);
    settle();
    wxString pasted;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            pasted = data.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(pasted, expected);
}

TEST_F(FrameTestArchiveTest, StopEndsALongTestWithoutCallingItSound)
{
    DirSpec root;
    // 6000 files of 8000 bytes are 48,000,000 bytes to unpack, meant to keep the test busy until
    // Stop is pressed. For the same reason nothing settles between choosing the command and the
    // click.
    for (int i = 0; i < 6000; ++i)
        root.files.push_back(packed_file("f" + std::to_string(i), 8000));
    frame->OpenArchive(write_archive({.version = 9, .entry_points = {{"Main", root}}}, "long.sga"));
    settle();
    ChooseTestArchive();
    TestDialog* dialog = FindDialog();
    ASSERT_TRUE(dialog);
    wxWindow* stop = dialog->FindWindow(wxID_STOP);
    ASSERT_TRUE(stop && stop->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, wxID_STOP);
    click.SetEventObject(stop);
    stop->ProcessWindowEvent(click);
    // Checked before any further events are handled: the click itself must disable the button,
    // while the end of the run may come later and is waited for below.
    EXPECT_FALSE(stop->IsEnabled());

    ASSERT_TRUE(settle_until([&] { return !dialog->IsRunning(); }, 20000));
    EXPECT_NE(dialog->GetResultText().Find("before the test was stopped"), wxNOT_FOUND)
        << dialog->GetResultText();

    // Closing the window goes while its dialog is still there: nothing is left running.
    dialog->Close();
    // Gives a deferred destruction time to happen before the dialog is looked up again.
    settle();
    EXPECT_EQ(FindDialog(), nullptr);
}

// A double click on a problem: the window shows its directory with the file selected, and a
// second one, on another problem, moves there.
TEST_F(FrameTestArchiveTest, ADoubleClickOnAProblemGoesToItsFile)
{
    FileSpec bad = packed_file("bad.bin", 4000);
    bad.packed = sga_test::encode(bad.content, Storage::zlib);
    bad.packed->back() ^= 1;
    DirSpec sub{.name = "sub", .files = {file("fine.txt", 30), bad}};
    DirSpec deep{.name = "deep", .dirs = {sub}};
    DirSpec root{.files = {file("same", 10), file("same", 20)}, .dirs = {deep}};
    TestDialog* dialog = RunTest({.version = 7, .entry_points = {{"Main", root}}}, "go.sga");
    ASSERT_TRUE(dialog);
    wxListCtrl* problems = dialog->GetProblemList();
    ASSERT_EQ(problems->GetItemCount(), 2);
    ASSERT_EQ(problems->GetItemText(1, 0), "Main/deep/sub/bad.bin");

    const std::shared_ptr<Archive> archive = frame->GetTreeModel()->GetArchive();
    const void* main = child_dir(*archive, nullptr, "Main");
    const void* deepDir = child_dir(*archive, main, "deep");
    const void* subDir = child_dir(*archive, deepDir, "sub");
    const void* badFile = file_in(*archive, subDir, "bad.bin");
    ASSERT_TRUE(badFile);
    ASSERT_NE(frame->GetFileListModel()->GetDirectory(), subDir);

    const auto double_click = [&](long row) {
        wxRect rect;
        ASSERT_TRUE(problems->GetItemRect(row, rect));
        wxUIActionSimulator pointer;
        pointer.MouseMove(problems->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
        settle(20);
        pointer.MouseDblClick();
    };
    double_click(1);
    ASSERT_TRUE(settle_until([&] { return frame->GetFileListModel()->GetDirectory() == subDir; }));
    settle();
    expect_shown_at(*frame, {main, deepDir, subDir}, badFile, {0, 1});
    // The dialog stays for the other problems.
    EXPECT_EQ(FindDialog(), dialog);

    // Enter on the first problem, "same" in the root, with the pointer on the dialog (where,
    // without a window manager, the keys go).
    dialog->Raise();
    settle();
    problems->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    problems->SetFocus();
    wxUIActionSimulator keys;
    keys.MouseMove(problems->GetScreenRect().GetBottomRight() - wxPoint(30, 10));
    settle(20);
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(settle_until([&] { return frame->GetFileListModel()->GetDirectory() == main; }));
    settle();
    const void* listed = frame->GetFileListModel()->GetHandle(frame->GetFileListView()->GetSelection());
    ASSERT_TRUE(listed);
    EXPECT_EQ(value_of(*frame->GetFileListModel(), frame->GetFileListView()->GetSelection(), 0),
              "same");
}

// A disk file whose reads from any thread but the one that made it wait until it is let go: a
// test run on it stays running for as long as a window test needs it to.
class HeldFile final : public File {
public:
    explicit HeldFile(std::shared_ptr<File> file)
        : file_(std::move(file)), owner_(std::this_thread::get_id())
    {
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        wait();
        return file_->map(offset, length);
    }
    std::uint64_t size() override { return file_->size(); }
    bool changed_on_disk() const override { return file_->changed_on_disk(); }

    void let_go()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

private:
    void wait()
    {
        if (std::this_thread::get_id() == owner_)
            return;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
    }

    std::shared_ptr<File> file_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = true;
};

// Escape closes the dialog once the test is done, whether it found problems or none or was
// stopped. The dialog is made the active window while its test is held, with Stop holding the
// focus as it does when the dialog opens; the test's end, or a press of Stop, then disables Stop
// under the focus.
TEST_F(FrameTestArchiveTest, EscapeClosesTheDialog)
{
    FileSpec bad = packed_file("bad.bin", 4000);
    bad.packed = sga_test::encode(bad.content, Storage::zlib);
    bad.packed->back() ^= 1;
    struct Case {
        const char* name;
        DirSpec root;
        bool press_stop;
    };
    const Case cases[] = {
        {"sound.sga", DirSpec{.files = {packed_file("a.txt", 3000)}}, false},
        {"damaged.sga", DirSpec{.files = {bad, packed_file("a.txt", 3000)}}, false},
        {"stopped.sga", DirSpec{.files = {packed_file("a.txt", 3000)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            write_archive({.version = 9, .entry_points = {{"Main", c.root}}}, c.name);
        const auto held = std::make_shared<HeldFile>(open_mapped_file(path.c_str()));
        const std::shared_ptr<Archive> archive = open_archive(held);
        ASSERT_TRUE(archive);
        // Whatever is asserted below, the test's thread is let go before the dialog is joined.
        struct LetGo {
            HeldFile& file;
            ~LetGo() { file.let_go(); }
        } let_go{*held};

        // As Archive > Test Archive shows it.
        wxWeakRef<TestDialog> dialog(new TestDialog(frame, archive, c.name));
        dialog->Show();
        wxWindow* stop = dialog->FindWindow(wxID_STOP);
        ASSERT_TRUE(stop && stop->IsEnabled());
        // Without a window manager nobody activates the dialog: raising it gives it the
        // keyboard, as a window manager would on opening it.
        dialog->Raise();
        stop->SetFocus();
        ASSERT_TRUE(settle_until([&] { return dialog && dialog->IsActive(); }, 5000));
        ASSERT_TRUE(dialog->IsRunning());
        ASSERT_EQ(wxWindow::FindFocus(), stop);

        wxUIActionSimulator keys;
        keys.MouseMove(dialog->GetScreenRect().GetTopLeft() + wxPoint(20, 10));
        settle(20);
        if (c.press_stop) {
            keys.Char(WXK_SPACE);
            ASSERT_TRUE(settle_until([&] { return dialog && !stop->IsEnabled(); }));
        }
        held->let_go();
        ASSERT_TRUE(settle_until([&] { return dialog && !dialog->IsRunning(); }, 20000));
        if (c.press_stop)
            EXPECT_NE(dialog->GetResultText().Find("stopped"), wxNOT_FOUND)
                << dialog->GetResultText();
        else
            EXPECT_EQ(dialog->GetResultText().Find("stopped"), wxNOT_FOUND)
                << dialog->GetResultText();
        settle();
        ASSERT_TRUE(dialog && dialog->IsActive());
        keys.Char(WXK_ESCAPE);
        EXPECT_TRUE(settle_until([&] { return !dialog; }, 5000));
        if (dialog)
            dialog->Destroy();
        settle();
    }
}

} // namespace
