// Opening an archive in the window: the walk down the tree, titles, the open dialog and errors.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "app/make_title.h"
#include "app/archive_opener.h"
#include "app/merged_view.h"
#include "app/settings.h"
#include "app/tarnwick_frame.h"
#include "gtk_file_filter.h"
#include "gui_test_util.h"
#include "testsupport/hostile_trees.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// Builds a directory from its name, sub-directories and files, so that nested calls read like the
// tree they make. The directory range of the DirSpec is left at its default; the test of looping
// hierarchies sets it by hand.
DirSpec dir(const std::string& name, std::vector<DirSpec> dirs = {},
            std::vector<sga_test::FileSpec> files = {})
{
    return DirSpec{.name = name, .files = std::move(files), .dirs = std::move(dirs)};
}

// The entry point is named "ep", which is why the paths looked up in the tests begin with that
// name. The root directory itself has no step of its own in such a path.
ArchiveSpec one_entry_point(DirSpec root, unsigned version = 7)
{
    return ArchiveSpec{.version = version, .entry_points = {{.name = "ep", .root = root}}};
}

// What the open dialog asked, filled in when it is shown.
struct OpenDialogSeen {
    // Tells a dialog that never came up from one that came up with empty texts.
    bool shown = false;
    wxString message;
    wxString wildcard;
    long style = 0;
    // Names the "SGA files" filter shows, then names "All files" shows, among a few samples.
    std::vector<std::string> sgaShows, allShows;
};

// Three letter cases of the extension, then three names the SGA filter has to leave out: no
// extension, another one, and .sga in the middle of the name.
const char* const sampleNames[] = {"a.sga", "B.SGA", "c.Sga", "readme", "notes.txt", "x.sga.bak"};

// Stands in for the user at a file dialog: it records what the dialog was set up with, chooses a
// path if the answer is wxID_OK, and ends the dialog with that answer. OnInvoked is const, so the
// findings go through a pointer into the caller's struct, which has to outlive the dialog.
class ExpectOpenDialog : public wxExpectModalBase<wxFileDialog, ExpectOpenDialog> {
public:
    ExpectOpenDialog(OpenDialogSeen& seen, wxString path, int answer = wxID_OK)
        : m_seen(&seen), m_path(std::move(path)), m_answer(answer)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        m_seen->shown = true;
        m_seen->message = dialog->GetMessage();
        m_seen->wildcard = dialog->GetWildcard();
        m_seen->style = dialog->GetWindowStyle();
        // Filter indexes follow the order of the pairs in the wildcard string: 0 is "SGA files", 1
        // is "All files".
        for (const char* name : sampleNames) {
            if (FilterShows(*dialog, 0, name))
                m_seen->sgaShows.push_back(name);
            if (FilterShows(*dialog, 1, name))
                m_seen->allShows.push_back(name);
        }
        // A cancelled dialog gets no path, so the tests that cancel can pass an empty one.
        if (m_answer == wxID_OK) {
            dialog->SetPath(m_path);
            // The toolkit's chooser selects the file once it has read the folder, in the
            // background: wait for that as a user would.
            // The dialog takes several files: its choice is a list.
            settle_until([&] {
                wxArrayString chosen;
                dialog->GetPaths(chosen);
                return chosen.size() == 1 && chosen[0] == m_path;
            });
        }
        // The returned value becomes the result of ShowModal, so the calling code goes on as if a
        // user had pressed that button.
        return m_answer;
    }

private:
    OpenDialogSeen* m_seen;
    wxString m_path;
    int m_answer;
};

// Lookups and state queries shared by the tests. The tree's item IDs and the list's directory are
// the archive's own node pointers, so what Path returns can be compared directly with Current,
// Selected and Listed. Each query asks the frame anew and so speaks of the archive shown at that
// moment.
class FrameOpenTest : public FrameTest {
protected:
    // The items of a path of names from the root, the first being an entry point.
    std::vector<const void*> Path(const std::vector<std::string>& names) const
    {
        std::vector<const void*> items;
        const void* node = nullptr;
        for (const std::string& name : names) {
            // Each name is looked up below the node found before it, null being the top level. An
            // archive has to be open. The pointers belong to that archive, so they must be looked
            // up again after another one is opened.
            node = child_dir(*frame->GetTreeModel()->GetArchive(), node, name);
            items.push_back(node);
        }
        return items;
    }
    bool Expanded(const void* item) const { return frame->GetTreeView()->IsExpanded(item_of(item)); }
    const void* Current() const { return frame->GetTreeView()->GetCurrentItem().GetID(); }
    const void* Selected() const { return frame->GetTreeView()->GetSelection().GetID(); }
    const void* Listed() const { return frame->GetFileListModel()->GetDirectory(); }
    // The files listed; the list shows the sub-directories above them.
    unsigned int Rows() const
    {
        // Directory rows are subtracted: for a directory with one sub-directory and two files the
        // result is 2, not 3.
        return frame->GetFileListModel()->GetCount() -
               frame->GetFileListModel()->GetDirectoryRowCount();
    }
};

TEST(MakeTitle, SplitsAtTheLastSeparatorOfEitherKind)
{
    // A separator at the very start leaves an empty folder but keeps the parentheses, while a bare
    // name has none. In "C:\\x/y.sga" the slash comes last, so the backslash stays part of the
    // folder. A path that ends in a separator has an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Brannox's Tarnwick"},
        {"C:\\Games\\Sample.sga", "Sample.sga (C:\\Games) - Brannox's Tarnwick"},
        {"/home/u/a.sga", "a.sga (/home/u) - Brannox's Tarnwick"},
        {"Sample.sga", "Sample.sga - Brannox's Tarnwick"},
        {"/a.sga", "a.sga () - Brannox's Tarnwick"},
        {"C:\\x/y.sga", "y.sga (C:\\x) - Brannox's Tarnwick"},
        {"/x\\y/", " (/x\\y) - Brannox's Tarnwick"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(MakeTitle(path), title) << path;
    // Letters outside ASCII have to pass through on both sides of the split.
    EXPECT_EQ(MakeTitle(wxString(L"/d\u00e9j\u00e0/\u00e9.sga")),
              wxString(L"\u00e9.sga (/d\u00e9j\u00e0) - Brannox's Tarnwick"));
}

TEST_F(FrameOpenTest, WalksDownSingleDirectoriesWithoutFiles)
{
    // The walk passes the entry point and b, which hold one directory each and no file. It ends at
    // c because of the files there, although c too has a single sub-directory.
    DirSpec c = dir("c", {dir("d")}, {file("f.txt", 1), file("g.txt", 2)});
    frame->ShowArchive(open_spec(one_entry_point(dir("", {dir("b", {c})}))));
    settle();
    const auto path = Path({"ep", "b", "c", "d"});
    EXPECT_TRUE(Expanded(path[0]));
    EXPECT_TRUE(Expanded(path[1]));
    EXPECT_TRUE(Expanded(path[2])) << "the last directory entered is expanded too";
    EXPECT_FALSE(Expanded(path[3]));
    EXPECT_EQ(Current(), path[2]);
    EXPECT_EQ(Selected(), path[2]);
    EXPECT_EQ(Listed(), path[2]);
    EXPECT_EQ(Rows(), 2u);
}

TEST_F(FrameOpenTest, StopsAtAnEntryPointWithFiles)
{
    // With a file in the root, the single sub-directory b is no reason to go on: the walk ends
    // where it starts.
    frame->ShowArchive(open_spec(one_entry_point(dir("", {dir("b")}, {file("top.txt", 1)}))));
    settle();
    const auto path = Path({"ep", "b"});
    EXPECT_TRUE(Expanded(path[0]));
    EXPECT_FALSE(Expanded(path[1]));
    EXPECT_EQ(Selected(), path[0]);
    EXPECT_EQ(Listed(), path[0]);
    EXPECT_EQ(Rows(), 1u);
}

TEST_F(FrameOpenTest, StopsAtADirectoryWithSeveralSubdirectories)
{
    frame->ShowArchive(open_spec(one_entry_point(dir("", {dir("b", {dir("x"), dir("y")})}))));
    settle();
    const auto path = Path({"ep", "b"});
    EXPECT_TRUE(Expanded(path[1]));
    EXPECT_EQ(Selected(), path[1]);
    // The directories x and y have rows in the list, but Rows counts files, and b holds none.
    EXPECT_EQ(Rows(), 0u);
}

// Of several entry points the first is shown, as for one: never an empty list while the
// archive holds files. An archive without entry points selects nothing.
TEST_F(FrameOpenTest, SelectsTheFirstOfSeveralEntryPointsAndNothingWithNone)
{
    // Both entry points hold a file, so the one row listed below does not tell them apart; the
    // comparison of the listed directory does.
    frame->ShowArchive(open_spec(
        ArchiveSpec{.version = 5,
                    .entry_points = {{.name = "one", .root = dir("", {}, {file("a", 1)})},
                                     {.name = "two", .root = dir("", {}, {file("b", 1)})}}}));
    settle();
    const auto archive = frame->GetTreeModel()->GetArchive();
    const void* one = child_dir(*archive, nullptr, "one");
    EXPECT_EQ(frame->GetTreeView()->GetCurrentItem().GetID(), one);
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), one);
    EXPECT_EQ(Listed(), one);
    EXPECT_EQ(Rows(), 1u);
    EXPECT_FALSE(Expanded(child_dir(*archive, nullptr, "two")));

    const ArchiveSpec cases[] = {ArchiveSpec{.version = 9}};
    for (const ArchiveSpec& recipe : cases) {
        frame->ShowArchive(open_spec(recipe));
        settle();
        // The archive opened before left an entry point selected and listed. Opening one without
        // entry points has to clear the current item, the selection and the list.
        EXPECT_FALSE(frame->GetTreeView()->GetCurrentItem().IsOk());
        EXPECT_FALSE(frame->GetTreeView()->GetSelection().IsOk());
        EXPECT_EQ(Listed(), nullptr);
        EXPECT_EQ(Rows(), 0u);
        const item_range entries = frame->GetTreeModel()->GetArchive()->directories(nullptr);
        for (std::uint32_t i = 0; i < entries.count; ++i)
            EXPECT_FALSE(Expanded(entries.at(i)));
    }
    // An invalid item stands for the invisible root of the model, so this asks for the top level
    // of the tree.
    wxDataViewItemArray entries;
    EXPECT_EQ(frame->GetTreeModel()->GetChildren(wxDataViewItem(), entries), 0u);
}

TEST_F(FrameOpenTest, WalkEndsOnALoopingHierarchy)
{
    // Directories are numbered breadth-first from the entry point's root (0): "back" (2)
    // lists only "a" (1), its parent; the second archive's root lists only itself.
    DirSpec back{.name = "back", .first_directory = 1, .end_directory = 2};
    // The ranges are half-open: first 1 and end 2 hold directory 1 alone, first 0 and end 1 hold
    // directory 0 alone.
    const ArchiveSpec to_ancestor = one_entry_point(dir("", {dir("a", {back})}));
    const ArchiveSpec to_self = one_entry_point(DirSpec{.first_directory = 0, .end_directory = 1});

    frame->ShowArchive(open_spec(to_ancestor));
    settle();
    const auto path = Path({"ep", "a", "back"});
    // Makes sure that the loop survived the writing and reading of the archive; otherwise the walk
    // would end for an ordinary reason and the test would prove nothing.
    EXPECT_EQ(frame->GetTreeModel()->GetArchive()->directories(path[2]).first, path[1]);
    EXPECT_EQ(Selected(), path[2]) << "stops before entering a directory a second time";
    EXPECT_TRUE(Expanded(path[1]));
    // Its only sub-directory is its parent, which the tree leaves out there: nothing to expand.
    EXPECT_FALSE(frame->GetTreeModel()->IsContainer(item_of(path[2])));
    EXPECT_EQ(Rows(), 0u);

    frame->ShowArchive(open_spec(to_self));
    settle();
    const void* entry = Path({"ep"})[0];
    // The entry point and the directory it lists are different items. The walk can therefore take
    // one step, from the entry to this directory, and ends there because the next step would lead
    // to the same directory again.
    const void* root_dir = frame->GetTreeModel()->GetArchive()->directories(entry).first;
    EXPECT_EQ(Selected(), root_dir);
    EXPECT_TRUE(Expanded(entry));
    EXPECT_FALSE(frame->GetTreeModel()->IsContainer(item_of(root_dir)));
}

TEST_F(FrameOpenTest, ADeepChainOpensAtOnceAndTheWalkStopsAfterAFewLevels)
{
    // 1200 levels that share one name of 1000 bytes: expanding each level cost more than the
    // last, and opening took a minute.
    const std::shared_ptr<Archive> archive = open_spec(sga_test::deep_shared_name_tree(1200, 1000));
    // Started after the archive is built and read, so that the time covers showing it and
    // settling, not the making of 1200 levels.
    wxStopWatch watch;
    frame->ShowArchive(archive);
    settle();
    EXPECT_LT(watch.Time(), 15000) << "a generous bound; the walk costs a fraction of a second";

    // Follows the first child from the entry point down, without names, since all levels share
    // one. Index 0 is the entry point and index 32 the first level the walk must leave closed, so
    // 33 nodes are collected. The last one expanded, index 31, is the one selected.
    std::vector<const void*> walked{archive->directories(nullptr).first};
    while (walked.size() < 33)
        walked.push_back(archive->directories(walked.back()).first);
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_TRUE(Expanded(walked[i])) << "level " << i;
    EXPECT_FALSE(Expanded(walked[32]));
    EXPECT_EQ(Selected(), walked[31]);
    EXPECT_EQ(Listed(), walked[31]);
    EXPECT_EQ(Rows(), 0u);
}

TEST_F(FrameOpenTest, OpeningAgainRebuildsTheTreeAndWalksAgain)
{
    const ArchiveSpec recipe = one_entry_point(dir("", {dir("b", {dir("c", {}, {file("f", 1)})})}));
    const std::string path = write_archive(recipe, "again.sga");
    frame->OpenArchive(path);
    settle();
    // Holding the old archive keeps its memory in use. The new one cannot get the same address, so
    // the comparison of pointers after the second opening is sound.
    const std::shared_ptr<Archive> first = frame->GetTreeModel()->GetArchive();
    ASSERT_TRUE(first);
    const void* b = Path({"ep", "b"})[1];
    // Collapses the entry point and selects b, a state the walk would not leave behind. Otherwise
    // the checks after the second opening could pass without a second walk.
    frame->GetTreeView()->Collapse(item_of(Path({"ep"})[0]));
    frame->GetTreeView()->Select(item_of(b));
    settle();

    frame->OpenArchive(path);
    settle();
    EXPECT_NE(frame->GetTreeModel()->GetArchive(), first);
    const auto again = Path({"ep", "b", "c"});
    EXPECT_TRUE(Expanded(again[0]));
    EXPECT_TRUE(Expanded(again[1]));
    EXPECT_EQ(Selected(), again[2]);
    EXPECT_EQ(Rows(), 1u);
    EXPECT_EQ(frame->GetTitle(), "again.sga (" + wxString(temp_dir()) + ") - Brannox's Tarnwick");
}

TEST_F(FrameOpenTest, OpenDialogAsksForAnSgaFileAndOpensIt)
{
    const std::string path =
        write_archive(one_entry_point(dir("", {}, {file("x", 1)})), "chosen.sga");
    OpenDialogSeen seen;
    // The macro runs its first argument while the expectation is in force, and reports a failure
    // if no such dialog appears.
    wxTEST_DIALOG(frame->GetOpener().ShowOpenDialog(), ExpectOpenDialog(seen, path));
    settle();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.message, "Choose an SGA file");
    EXPECT_EQ(seen.wildcard, "SGA files (*.sga)|*.[sS][gG][aA]|All files (*.*)|*");
    // As a user of Linux reads the labels: archives in any letter case, and every file.
    EXPECT_EQ(seen.sgaShows, (std::vector<std::string>{"a.sga", "B.SGA", "c.Sga"}));
    EXPECT_EQ(seen.allShows, std::vector<std::string>(std::begin(sampleNames), std::end(sampleNames)));
    // Masking with all three flags before comparing proves that the save flag is off, besides the
    // other two being on.
    EXPECT_EQ(seen.style & (wxFD_OPEN | wxFD_SAVE | wxFD_FILE_MUST_EXIST),
              wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Several chosen together open as one.
    EXPECT_TRUE(seen.style & wxFD_MULTIPLE);
    EXPECT_EQ(frame->GetTitle(), "chosen.sga (" + wxString(temp_dir()) + ") - Brannox's Tarnwick");
    EXPECT_EQ(Rows(), 1u);
}

TEST_F(FrameOpenTest, CtrlOOpensTheDialogAndCancellingChangesNothing)
{
    // The key press is a real one sent through the desktop, so the window has to be in front and
    // own the focus before it.
    frame->Raise();
    frame->GetTreeView()->SetFocus();
    settle();
    OpenDialogSeen seen;
    // The key press returns before the dialog opens. The block has to wait for it, or the macro
    // would end its watch too early.
    wxTEST_DIALOG(
        {
            wxUIActionSimulator input;
            input.Char('o', wxMOD_CONTROL);
            settle_until([&] { return seen.shown; });
        },
        ExpectOpenDialog(seen, wxString(), wxID_CANCEL));
    settle();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(frame->GetTitle(), "Brannox's Tarnwick");
    EXPECT_FALSE(frame->GetTreeModel()->GetArchive());
}

TEST_F(FrameOpenTest, FailuresAreReportedAndTheShownArchiveStays)
{
    // With two sub-directories the walk stops at the entry point. Selecting b afterwards gives a
    // state that a repeated walk would destroy, so each failure below shows whether it touched the
    // view.
    const std::string good = write_archive(
        one_entry_point(dir("", {dir("b", {}, {file("f", 1)}), dir("c")})), "good.sga");
    frame->OpenArchive(good);
    settle();
    const std::shared_ptr<Archive> shown = frame->GetTreeModel()->GetArchive();
    const wxString title = frame->GetTitle();
    const auto path = Path({"ep", "b"});
    frame->GetTreeView()->Select(item_of(path[1]));
    // The list is set directly, so that the checks of the listed directory do not depend on a
    // selection made by code reaching the list.
    frame->GetFileListModel()->SetDirectory(shown, path[1]);
    settle();

    const std::string text_file = temp_dir() + "/notes.sga";
    sga_test::write_file(text_file, sga_test::to_bytes("just some text, long enough to be read"));
    const std::string missing = temp_dir() + "/missing.sga";
    // Opening a named pipe would wait for a writer forever.
    const std::string pipe = temp_dir() + "/pipe.sga";
    ::unlink(pipe.c_str());
    // mkfifo fails if the path exists, which is why a pipe left by an earlier run is unlinked
    // first.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string empty = temp_dir() + "/empty.sga";
    sga_test::write_file(empty, sga_test::byte_buffer{});
    // A folder opens every archive below it as one: one without any is a failure too.
    const std::string no_archives = temp_dir() + "/no archives";
    std::filesystem::create_directories(no_archives);
    // Failures to open or to find archives name the path; content that is no archive gets a
    // message without one.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "Could not open " + missing},
        {no_archives, "No SGA files in " + no_archives},
        {pipe, "Could not open " + pipe},
        {empty, "Could not open " + empty},
        {text_file, "File is not an SGA archive"},
    };
    for (const auto& [file_path, message] : cases) {
        // A fresh record for each case, or the dialog of the case before would count for this one.
        MessageBoxSeen seen;
        wxTEST_DIALOG(frame->OpenArchive(file_path), ExpectMessageBox(seen));
        settle(10);
        EXPECT_TRUE(seen.shown) << file_path;
        EXPECT_EQ(seen.message, wxString::FromUTF8(message.c_str()));
        EXPECT_EQ(seen.caption, "Error opening SGA");
        EXPECT_TRUE(seen.style & wxICON_ERROR);
        EXPECT_TRUE(seen.style & wxOK);
        // A message to be acknowledged, not a question: OK is the single button.
        EXPECT_FALSE(seen.style & (wxCANCEL | wxYES_NO));
        EXPECT_EQ(frame->GetTreeModel()->GetArchive(), shown);
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(Selected(), path[1]);
        EXPECT_EQ(Listed(), path[1]);
        EXPECT_TRUE(Expanded(path[0]));
    }
}

TEST_F(FrameOpenTest, PathsOutsideTheLocaleStillOpenOrReportThemselves)
{
    // A name as the file system stores it: UTF-8 bytes, shown in the title as text.
    const wxString name(L"d\u00e9j\u00e0.sga");
    const std::string path = write_archive(one_entry_point(dir("", {}, {file("x", 1)})),
                                           name.utf8_string());
    // FromUTF8 decodes the bytes whatever the locale is. A plain conversion from a byte string
    // would go by the locale and could lose the accented letters.
    frame->OpenArchive(wxString::FromUTF8(path.c_str()));
    settle();
    EXPECT_EQ(frame->GetTitle(), name + " (" + wxString(temp_dir()) + ") - Brannox's Tarnwick");
    EXPECT_EQ(Rows(), 1u);

    MessageBoxSeen seen;
    const wxString missing = wxString::FromUTF8(temp_dir().c_str()) + L"/\u00fcber.sga";
    wxTEST_DIALOG(frame->OpenArchive(missing), ExpectMessageBox(seen));
    EXPECT_EQ(seen.message, "Could not open " + missing);
}

} // namespace

namespace {

// The Open Folder dialog, cancelled.
class ExpectFolderDialog : public wxExpectModalBase<wxDirDialog, ExpectFolderDialog> {
public:
    // Takes the address of the caller's string, which has to live until the dialog has been
    // answered.
    explicit ExpectFolderDialog(wxString& message) : m_started(&message) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        *m_started = dialog->GetMessage();
        // Cancelling ends the command without a folder, so the archive shown stays for the steps
        // that follow.
        return wxID_CANCEL;
    }
    // Names the dialog in the failure report when it does not appear.
    wxString GetDefaultDescription() const override { return "the Open Folder dialog"; }

private:
    wxString* m_started;
};

// File > Recent Archives lists what was opened, the last first, and opens it again; it is
// remembered for the next run; Open Folder starts where the last archive came from; Ctrl+Q and
// Ctrl+W end the window as Exit does.
TEST_F(FrameOpenTest, RecentArchivesOpenFolderAndTheKeysThatClose)
{
    frame->Raise();
    const std::string first = write_archive(one_entry_point(dir("", {}, {file("x", 1)})), "first.sga");
    const std::filesystem::path folder = std::filesystem::path(temp_dir()) / "recent-folder";
    std::filesystem::create_directories(folder);
    const std::string second = (folder / "second.sga").string();
    sga_test::write_file(second, sga_test::build_archive(one_entry_point(dir("", {}, {file("y", 2)}))));

    wxMenuBar* bar = frame->GetMenuBar();
    wxMenuItem* recentItem = nullptr;
    for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
        if (item->GetItemLabelText() == "Recent Archives")
            recentItem = item;
    ASSERT_NE(recentItem, nullptr);
    ASSERT_TRUE(recentItem->IsSubMenu());
    // The pointer is kept over several openings, so the test also relies on the submenu being
    // refilled in place and not replaced.
    wxMenu* recent = recentItem->GetSubMenu();

    frame->OpenArchive(wxString::FromUTF8(first));
    frame->OpenArchive(wxString::FromUTF8(second));
    settle();
    // Exactly the two archives opened here: the frame must not bring in entries from elsewhere, or
    // the positions below would be off.
    ASSERT_EQ(recent->GetMenuItemCount(), 2u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabelText(), "1 " + wxString::FromUTF8(second));
    EXPECT_EQ(recent->FindItemByPosition(1)->GetItemLabelText(), "2 " + wxString::FromUTF8(first));

    // Choosing one opens it, and it goes first.
    wxCommandEvent choose(wxEVT_MENU, recent->FindItemByPosition(1)->GetId());
    // Handled before the call returns. The ID was read from position 1, the older archive, which
    // then has to move to position 0.
    frame->ProcessWindowEvent(choose);
    settle();
    EXPECT_EQ(frame->GetTitle(), MakeTitle(wxString::FromUTF8(first)));
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabelText(), "1 " + wxString::FromUTF8(first));

    // Open Folder starts in the folder the last archive came from.
    frame->OpenArchive(wxString::FromUTF8(second));
    settle();
    wxString started;
    // Starts as wxNOT_FOUND so that a menu without the entry ends the test below instead of
    // sending an event with a meaningless ID.
    int openFolderId = wxNOT_FOUND;
    for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
        if (item->GetItemLabelText().StartsWith("Open Folder"))
            openFolderId = item->GetId();
    ASSERT_NE(openFolderId, wxNOT_FOUND);
    wxTEST_DIALOG(
        {
            wxCommandEvent open(wxEVT_MENU, openFolderId);
            frame->ProcessWindowEvent(open);
        },
        ExpectFolderDialog(started));
    EXPECT_EQ(started, "Choose a folder of SGA files");
    // The dialog's own expectation records its message; the folder it starts in is asked of the
    // merged view. It is the folder of second.sga, opened last, and not that of first.sga.
    EXPECT_EQ(frame->GetMergedView().GetOpenFolderStart(), wxString::FromUTF8(folder.string()));

    // Ctrl+Q and Ctrl+W ask the window to close, as Exit does (refused here, to keep it).
    int closes = 0;
    // A handler bound later is tried first, and this one does not skip the event. The frame's own
    // closing does not run, so one window can take both keys.
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        event.Veto();
    });
    frame->GetFileListView()->SetFocus();
    settle();
    wxUIActionSimulator input;
    input.Char('Q', wxMOD_CONTROL);
    // The count must be exactly 1 here and 2 after the next key, so a key that asks twice is
    // caught as well.
    EXPECT_TRUE(settle_until([&] { return closes == 1; })) << closes;
    input.Char('W', wxMOD_CONTROL);
    EXPECT_TRUE(settle_until([&] { return closes == 2; })) << closes;

    // The list is written when the window closes, and read by the next.
    {
        TarnwickFrame* other = new TarnwickFrame(std::make_shared<Settings>());
        other->Show();
        other->OpenArchive(wxString::FromUTF8(first));
        // The close event is built by hand and handled at once. The frame is still there
        // afterwards, as its deletion is deferred, so its settings can be read on the next lines.
        wxCloseEvent closing(wxEVT_CLOSE_WINDOW, other->GetId());
        closing.SetEventObject(other);
        closing.SetCanVeto(true);
        other->ProcessWindowEvent(closing);
        const wxString kept = other->GetSettings().ReadString("Recent/Archive1");
        EXPECT_EQ(kept, wxFileName(wxString::FromUTF8(first)).GetAbsolutePath());
        // Copying the one value into fresh settings plays the next run: the new frame shares
        // nothing with the old one, so its list can come from nowhere but the stored entry.
        auto settings = std::make_shared<Settings>();
        settings->Write("Recent/Archive1", kept);
        TarnwickFrame* next = new TarnwickFrame(settings);
        EXPECT_EQ(next->GetOpener().GetRecent(), std::vector<wxString>{kept});
        next->Destroy();
        // Closing may already have put the frame down for deletion; it is destroyed here if that
        // has not happened.
        if (!other->IsBeingDeleted())
            other->Destroy();
        settle();
    }
}

} // namespace
