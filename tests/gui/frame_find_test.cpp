// Find and the file list's selection, driven by real key presses and clicks: results with their
// paths, going to a result, several rows extracted, paths copied, a file opened.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/weakref.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../extract/run_fixture.h"
#include "app/search_controller.h"
#include "app/selection_commands.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"
#include "testsupport/hostile_trees.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::FileSpec;

namespace {

// Searches, selects, extracts, copies and opens files of a small in-memory archive through a live
// window. Most tests share a fixture that shows the archive, takes directory handles from it and
// offers helpers that type a query or click a row. Input only reaches the window once events are
// handled, so each step is followed by a wait for the state it should lead to, and the outcome is
// then read from the list model, the tree, the clipboard or the disk. The tests of deep trees put
// another archive in the window and take fresh handles from it. The closing test makes a window of
// its own.
FileSpec holding(const std::string& name, const std::string& content)
{
    return FileSpec{.name = name, .content = sga_test::byte_buffer(content.begin(), content.end())};
}

// Main > {top.txt, data > {art > {red.dds, blue.dds, readme.txt}, text > {story.txt, readme.txt}}}
// and Extra > {readme.txt}.
ArchiveSpec find_spec()
{
    // Three files in art, text and Extra are named readme.txt, so a search for that name gives 3
    // rows, and extracting them into one folder forces new names. All contents differ, so the
    // bytes on disk tell which file was written.
    DirSpec art{.name = "art",
                .files = {holding("red.dds", "red pixels"), holding("blue.dds", "blue pixels"),
                          holding("readme.txt", "about art")}};
    DirSpec text{.name = "text",
                 .files = {holding("story.txt", "once upon"), holding("readme.txt", "about text")}};
    DirSpec data{.name = "data", .dirs = {art, text}};
    DirSpec main_root{.files = {holding("top.txt", "top")}, .dirs = {data}};
    DirSpec extra_root{.files = {holding("readme.txt", "about extra")}};
    return ArchiveSpec{.version = 7,
                       .entry_points = {{.name = "Main", .root = main_root},
                                        {.name = "Extra", .root = extra_root}}};
}

// Chooses the menu item at `position` of every menu `owner` pops up, by keyboard.
void choose_menu_item(wxWindow* owner, int position, std::vector<wxString>* labels = nullptr)
{
    // Must be called before the menu opens. The handler is not unbound, so it answers later menus
    // of the same owner too, and labels has to outlive each of them.
    owner->Bind(wxEVT_MENU_OPEN, [owner, position, labels](wxMenuEvent& event) {
        if (labels) {
            // Cleared first, so that only the labels of the last menu opened are kept.
            labels->clear();
            for (const wxMenuItem* item : event.GetMenu()->GetMenuItems())
                labels->push_back(item->GetItemLabelText());
        }
        // The open event comes before the menu can take keys, so they are sent later, from the
        // event loop that runs while the menu is up.
        owner->CallAfter([position] {
            wxUIActionSimulator input;
            // The first Down lands on the first item, so position 0 needs one press and position 1
            // needs two.
            for (int i = 0; i <= position; ++i)
                input.Char(WXK_DOWN);
            input.Char(WXK_RETURN);
        });
        // Lets other handlers of the open event run as well.
        event.Skip();
    });
}


// Tests start with find_spec() in the window. The directory handles belong to the archive held
// here, so a test that shows another archive must look up its own.
class FrameFindTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use frame.
        FrameTest::SetUp();
        // Simulated keys and clicks go to whichever window is in front, so this one has to be.
        frame->Raise();
        frame->ShowArchive(open_spec(find_spec()));
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        // Looked up from the top down, each handle serving as the parent of the next; a null
        // parent stands for the level of the entry points.
        main = child_dir(*archive, nullptr, "Main");
        data = child_dir(*archive, main, "data");
        art = child_dir(*archive, data, "art");
        text = child_dir(*archive, data, "text");
        model = frame->GetFileListModel();
        list = frame->GetFileListView();
    }

    // Column 0 of each row in the model's present order: a bare name while a directory is listed,
    // the whole path while results are shown.
    std::vector<wxString> names() const
    {
        std::vector<wxString> out;
        for (unsigned int row = 0; row < model->GetCount(); ++row)
            out.push_back(value_of(*model, model->GetItem(row), 0));
        return out;
    }

    // Types Ctrl+F and then `typed`, as keys; waits for the results to show.
    bool find_by_keys(const std::string& typed, unsigned int expected_rows)
    {
        wxUIActionSimulator input;
        // Focus starts in the list, so the wait below shows that Ctrl+F moved it. Typing before
        // that would send the letters to the list.
        list->SetFocus();
        settle();
        input.Char('F', wxMOD_CONTROL);
        if (!settle_until([&] { return wxWindow::FindFocus() == frame->GetSearchField(); }))
            return false;
        input.Text(typed.c_str());
        // The row count alone can be right too early: for "story" it is already 1 after "st".
        // Waiting for the whole text in the field too keeps leftover keys out of the next step. A
        // timeout gives false, which callers assert on.
        return settle_until([&] {
            return model->IsShowingResults() && model->GetCount() == expected_rows &&
                   frame->GetSearchField()->GetValue() == typed;
        });
    }

    void click_row(const void* handle, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator input;
        // The row has to be listed at this moment, as its place on the screen is worked out from
        // the model's item.
        input.MouseMove(row_point(list, model->FindHandle(handle).GetID()));
        settle(20);
        // The simulated click carries no modifiers itself, so the keys are held down around it and
        // let go afterwards; one left down would change the input that follows.
        if (modifiers & wxMOD_CONTROL)
            input.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT)
            input.KeyDown(WXK_SHIFT);
        input.MouseClick();
        if (modifiers & wxMOD_SHIFT)
            input.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL)
            input.KeyUp(WXK_CONTROL);
        settle(50);
    }

    // Shows `directory` by a click in the tree.
    bool show(const void* directory)
    {
        // Parents before children: data has a row only once main is open, and art and text only
        // once data is. The click below needs a visible row.
        for (const void* d : {main, data})
            frame->GetTreeView()->Expand(item_of(d));
        settle();
        wxUIActionSimulator input;
        input.MouseMove(row_point(frame->GetTreeView(), directory));
        settle(20);
        input.MouseClick();
        const bool shown = settle_until([&] { return model->GetDirectory() == directory; });
        settle(500); // past the double-click time
        return shown;
    }

    std::shared_ptr<Archive> archive;
    // Handles, compared by identity in the tests.
    const void* main = nullptr;
    const void* data = nullptr;
    const void* art = nullptr;
    const void* text = nullptr;
    ArchiveFileListModel* model = nullptr;
    wxDataViewCtrl* list = nullptr;
};

TEST_F(FrameFindTest, TypingFindsInEveryEntryPointAndEscapeReturns)
{
    // Gives Escape a known directory to come back to at the end.
    ASSERT_TRUE(show(main));
    // Typed in capitals although the names are in small letters, so this also checks that case is
    // ignored.
    ASSERT_TRUE(find_by_keys("README", 3)) << model->GetCount();
    EXPECT_EQ(names(), (std::vector<wxString>{"Main/data/art/readme.txt", "Main/data/text/readme.txt",
                                              "Extra/readme.txt"}));
    // Sorting works on the results: by path, then by size.
    model->SortByColumn(0, false);
    EXPECT_EQ(names(), (std::vector<wxString>{"Main/data/text/readme.txt", "Main/data/art/readme.txt",
                                              "Extra/readme.txt"}));
    // The sizes are 9, 10 and 11 bytes ("about art", "about text", "about extra"), so ascending
    // order puts art first and Extra last.
    model->SortByColumn(1, true);
    EXPECT_EQ(names(), (std::vector<wxString>{"Main/data/art/readme.txt", "Main/data/text/readme.txt",
                                              "Extra/readme.txt"}));

    // A glob, then a path.
    wxUIActionSimulator input;
    // With the old query selected, the typed one replaces it instead of being added to it.
    frame->GetSearchField()->SelectAll();
    input.Text("*.dds");
    // The earlier query had 3 rows, so a count of 2 is enough to see that the new results are in.
    ASSERT_TRUE(settle_until([&] { return names().size() == 2; }));
    frame->GetSearchField()->SelectAll();
    input.Text("text/");
    // Both queries give 2 rows, so the count cannot tell them apart; the first name has to be the
    // story as well.
    ASSERT_TRUE(settle_until([&] { return names().size() == 2 && names()[0].Contains("story"); }));

    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(settle_until([&] { return !model->IsShowingResults(); }));
    EXPECT_EQ(model->GetDirectory(), main);
    // Only files are listed, so main shows top.txt but not its directory data.
    EXPECT_EQ(names(), std::vector<wxString>{"top.txt"});
    EXPECT_TRUE(frame->GetSearchField()->IsEmpty());
}

TEST_F(FrameFindTest, ClearingTheFieldReturnsToTheDirectory)
{
    ASSERT_TRUE(show(main));
    ASSERT_TRUE(find_by_keys("st", 1));
    wxUIActionSimulator input;
    // Two letters were typed, so the first Backspace leaves "s" as a query and the second empties
    // the field.
    input.Char(WXK_BACK);
    input.Char(WXK_BACK);
    ASSERT_TRUE(settle_until([&] { return !model->IsShowingResults(); }));
    EXPECT_EQ(names(), std::vector<wxString>{"top.txt"});
}

TEST_F(FrameFindTest, EnterAndDoubleClickGoToAResult)
{
    const void* story = file_in(*archive, text, "story.txt");
    ASSERT_TRUE(find_by_keys("story", 1));
    wxUIActionSimulator input;
    input.Char(WXK_RETURN); // into the results
    ASSERT_TRUE(settle_until([&] { return wxWindow::FindFocus() == list; }));
    input.Char(WXK_RETURN); // to the result
    ASSERT_TRUE(settle_until([&] { return !model->IsShowingResults(); }));
    // List, tree and selection have to agree: the directory is listed, its tree item is selected,
    // and so is the file within it.
    EXPECT_EQ(model->GetDirectory(), text);
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), text);
    EXPECT_EQ(model->GetHandle(list->GetSelection()), story);
    EXPECT_TRUE(frame->GetSearchField()->IsEmpty());

    settle(500);
    const void* blue = file_in(*archive, art, "blue.dds");
    ASSERT_TRUE(find_by_keys("blue", 1));
    input.MouseMove(row_point(list, model->GetItem(0).GetID()));
    settle(20);
    input.MouseDblClick();
    ASSERT_TRUE(settle_until([&] { return !model->IsShowingResults(); }));
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), art);
    // Selecting art is not enough: its parent has to be open for its row to be seen.
    EXPECT_TRUE(frame->GetTreeView()->IsExpanded(item_of(data)));
    EXPECT_EQ(model->GetHandle(list->GetSelection()), blue);
}

TEST_F(FrameFindTest, SeveralRowsSelectedByClicksAreExtractedByteForByte)
{
    ASSERT_TRUE(show(art));
    const void* red = file_in(*archive, art, "red.dds");
    const void* readme = file_in(*archive, art, "readme.txt");
    // A plain click selects red.dds alone; the Ctrl click then adds readme.txt and passes over
    // blue.dds, which lies between them.
    click_row(red);
    // The pause keeps the two clicks from being taken for one double click.
    settle(500);
    click_row(readme, wxMOD_CONTROL);
    ASSERT_EQ(list->GetSelectedItemsCount(), 2);

    extract_test::scratch_dir scratch;
    const wxString folder = wxString::FromUTF8(scratch / "chosen");
    std::filesystem::create_directory(folder.utf8_string());
    std::vector<wxString> labels;
    // Position 0 is Extract...; bound ahead of the right click that opens the menu.
    choose_menu_item(list, 0, &labels);
    // Stands in for the folder dialog, which would otherwise wait for a user.
    frame->GetSelectionCommands().SetFolderChooser([&](const wxString&) { return folder; });
    // The message box has to come up while this block runs, for it is answered and checked only
    // there. Hence the wait for an extracted file and then a little longer for the message.
    wxTEST_DIALOG(
        {
            right_click(row_point(list, model->FindHandle(readme).GetID()));
            settle_until([&] { return std::filesystem::exists(scratch / "chosen/readme.txt"); });
            settle(100);
        },
        extract_test::ExpectMessage("Extracted 2 files to " + folder, "Extract Files",
                                    wxICON_INFORMATION));
    EXPECT_EQ(labels, (std::vector<wxString>{"Extract...", "Open", "Copy Path"}));
    // The whole folder is compared, so a blue.dds written by mistake would fail the test too.
    EXPECT_EQ(extract_test::read_tree(folder.utf8_string()),
              (extract_test::disk_tree{{"readme.txt", "about art"}, {"red.dds", "red pixels"}}));
}

TEST_F(FrameFindTest, ResultsWithOneNameAreExtractedSideBySide)
{
    ASSERT_TRUE(find_by_keys("readme", 3));
    wxUIActionSimulator input;
    // Ctrl+A in the search field would select its text rather than the rows.
    list->SetFocus();
    settle();
    input.Char('A', wxMOD_CONTROL);
    ASSERT_TRUE(settle_until([&] { return list->GetSelectedItemsCount() == 3; }));

    extract_test::scratch_dir scratch;
    const wxString folder = wxString::FromUTF8(scratch.path());
    frame->GetSelectionCommands().SetFolderChooser([&](const wxString&) { return folder; });
    wxTEST_DIALOG(frame->GetSelectionCommands().ExtractSelectedFiles(),
                  extract_test::ExpectMessage("Extracted 3 files to " + folder, "Extract Files",
                                              wxICON_INFORMATION));
    // The first file keeps its name; the later ones get a number before the extension, in the
    // order of the rows.
    EXPECT_EQ(extract_test::read_tree(folder.utf8_string()),
              (extract_test::disk_tree{{"readme.txt", "about art"},
                                       {"readme (2).txt", "about text"},
                                       {"readme (3).txt", "about extra"}}));
}

TEST_F(FrameFindTest, CtrlCCopiesTheSelectedPaths)
{
    ASSERT_TRUE(show(art));
    click_row(file_in(*archive, art, "red.dds"));
    settle(500);
    // Shift extends the selection from red.dds to blue.dds, the row right after it, so 2 rows are
    // selected and readme.txt is not.
    click_row(file_in(*archive, art, "blue.dds"), wxMOD_SHIFT);
    ASSERT_EQ(list->GetSelectedItemsCount(), 2);
    wxUIActionSimulator input;
    input.Char('C', wxMOD_CONTROL);
    settle(100);

    wxTextDataObject copied;
    {
        // The locker holds the clipboard open until the end of this block, so it is free again
        // before the next copy.
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->GetData(copied));
    }
    // Each path starts at the entry point and ends with a newline, the last one included.
    EXPECT_EQ(copied.GetText(), "Main/data/art/red.dds\nMain/data/art/blue.dds\n");

    // Results are copied with their own paths.
    ASSERT_TRUE(find_by_keys("readme", 3));
    list->SetFocus();
    // Row 2 is the file in Extra, the last of the three in archive order.
    list->Select(model->GetItem(2));
    frame->GetSelectionCommands().CopySelectedPaths();
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(wxTheClipboard->GetData(copied));
    }
    EXPECT_EQ(copied.GetText(), "Extra/readme.txt\n");
}

TEST_F(FrameFindTest, OpenHandsAPrivateCopyToTheLauncherAndTheCopyGoesWithTheWindow)
{
    ASSERT_TRUE(show(text));
    std::vector<wxString> launched;
    // Records the path and reports success, so no other program is started.
    frame->GetSelectionCommands().SetLauncher([&](const wxString& path) {
        launched.push_back(path);
        return true;
    });
    click_row(file_in(*archive, text, "story.txt"));
    // Position 1 is Open.
    choose_menu_item(list, 1);
    right_click(row_point(list, model->FindHandle(file_in(*archive, text, "story.txt")).GetID()));
    ASSERT_TRUE(settle_until([&] { return !launched.empty(); }));

    ASSERT_EQ(launched.size(), 1u);
    EXPECT_TRUE(launched[0].EndsWith("/story.txt")) << launched[0];
    EXPECT_EQ(extract_test::read_file(launched[0].utf8_string()), "once upon");
    // Copied now, since the commands that know the folder are gone once the window is destroyed.
    const wxString folder = frame->GetSelectionCommands().GetOpenFolder();
    ASSERT_TRUE(launched[0].StartsWith(folder + "/"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.utf8_str(), &info), 0);
    // The mask leaves out the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    frame->Destroy();
    // A top-level window is deleted later, from the event loop, so the folder can be checked only
    // after this.
    settle();
    EXPECT_FALSE(std::filesystem::exists(folder.utf8_string()));
    // The old pointer is dead, so frame gets a live window again. The fixture's model and list
    // still belong to the old one and must not be used from here on.
    frame = new TarnwickFrame();
    frame->Show(true);
    settle();
}

TEST_F(FrameFindTest, DragSourcesOfferTheExtractedFilesAsUris)
{
    ASSERT_TRUE(show(art));
    const std::vector<wxDataViewItem> rows{
        model->FindHandle(file_in(*archive, art, "red.dds")),
        model->FindHandle(file_in(*archive, art, "readme.txt"))};
    // The files are already written when this returns, before any drop, so their content can be
    // read below.
    std::unique_ptr<wxFileDataObject> files(frame->GetSelectionCommands().MakeDragData(rows));
    ASSERT_TRUE(files);
    const wxArrayString names = files->GetFilenames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(extract_test::read_file(names[0].utf8_string()), "red pixels");
    EXPECT_EQ(extract_test::read_file(names[1].utf8_string()), "about art");
    EXPECT_TRUE(names[0].StartsWith(frame->GetSelectionCommands().GetOpenFolder() + "/"));

    // What a file manager receives: a URI list.
    const wxDataFormat uris(wxDF_FILENAME);
    // GetDataHere takes no length, so the buffer must first be given the size the object asks for.
    std::string offered(files->GetDataSize(uris), '\0');
    ASSERT_TRUE(files->GetDataHere(uris, offered.data()));
    EXPECT_NE(offered.find("file://" + names[0].utf8_string()), std::string::npos) << offered;
    EXPECT_NE(offered.find("file://" + names[1].utf8_string()), std::string::npos) << offered;

    // A directory from the tree comes with everything below it.
    std::unique_ptr<wxFileDataObject> tree(frame->GetSelectionCommands().MakeDirectoryDragData(text));
    ASSERT_TRUE(tree);
    // One name for the directory itself, not one for each file in it.
    ASSERT_EQ(tree->GetFilenames().size(), 1u);
    const wxString folder = tree->GetFilenames()[0];
    EXPECT_TRUE(folder.EndsWith("/text")) << folder;
    EXPECT_EQ(extract_test::read_tree(folder.utf8_string()),
              (extract_test::disk_tree{{"story.txt", "once upon"}, {"readme.txt", "about text"}}));
}

TEST_F(FrameFindTest, GoingToAResultThousandsOfLevelsDownSelectsItAtOnce)
{
    // Expanding each directory of the way down expanded every one above it again: 1000 levels
    // kept the window busy for 21 s, 3000 for minutes.
    constexpr unsigned levels = 3000;
    frame->ShowArchive(open_spec(sga_test::deep_shared_name_tree(levels, 8)));
    settle();
    const std::shared_ptr<Archive> deep = frame->GetTreeModel()->GetArchive();
    // One handle for each level from the top down; the last directory holds bottom.dds.
    const std::vector<const void*> chain = first_directories(*deep, levels);
    const void* bottom = file_in(*deep, chain.back(), "bottom.dds");

    // Gives the milliseconds taken, or a negative number if the result was not reached. The limit
    // is twice the bound, so a run that is somewhat too slow still reports its time.
    const long took = go_to_only_result_by_keys(*frame, "bottom", 2 * deep_go_to_bound_ms);
    ASSERT_GE(took, 0) << "the result was not reached";
    EXPECT_LT(took, deep_go_to_bound_ms);
    // Samples the levels 0, 40, 1500 and 2999 instead of checking all 3000.
    expect_shown_at(*frame, chain, bottom, {0u, 40u, levels / 2, levels - 1});
}

TEST_F(FrameFindTest, GoingToAResultAgainAfterCollapsingPartOfTheWay)
{
    // The view's rows are gone below a collapsed directory while the control still knows them:
    // the way down is found again.
    constexpr unsigned levels = 200;
    frame->ShowArchive(open_spec(sga_test::deep_shared_name_tree(levels, 8)));
    settle();
    const std::shared_ptr<Archive> deep = frame->GetTreeModel()->GetArchive();
    const std::vector<const void*> chain = first_directories(*deep, levels);
    const void* bottom = file_in(*deep, chain.back(), "bottom.dds");
    // Speed is not measured here; the minute is only a limit on the wait.
    ASSERT_GE(go_to_only_result_by_keys(*frame, "bottom", 60000), 0);

    wxDataViewCtrl* tree = frame->GetTreeView();
    // The deeper one, level 100, goes first: once level 10 is collapsed, the rows below it are
    // gone.
    tree->Collapse(item_of(chain[levels / 2]));
    tree->Collapse(item_of(chain[10]));
    settle();
    EXPECT_FALSE(tree->IsExpanded(item_of(chain[10])));
    ASSERT_GE(go_to_only_result_by_keys(*frame, "bottom", 60000), 0);
    // The levels 0, 10, 100 and 199 take in both that were collapsed.
    expect_shown_at(*frame, chain, bottom, {0u, 10u, levels / 2, levels - 1});
}

} // namespace

TEST(FrameFindClose, TheWindowClosesAtOnceWhileASearchRuns)
{
    // Many files sharing one name of 50,000 "a/": a path glob reads 100 KB per file, and a
    // matcher that restarted at every '/' took minutes, which closing the window waited for.
    auto* other = new TarnwickFrame();
    // A window made here rather than the fixture's, because the test destroys it.
    other->Show(true);
    other->ShowArchive(open_spec(sga_test::slash_name_tree(3000, 50000)));
    settle();
    other->GetSearchField()->SetFocus();
    other->GetSearchField()->SetValue("*/*.dds");
    // Gives the search time to get going, so that the window is closed in the middle of it.
    settle(300);

    // Turns null when the window is deleted; the plain pointer must not be used after that.
    const wxWeakRef<TarnwickFrame> alive(other);
    wxStopWatch watch;
    other->Close(true);
    // Waits well past the 5 second bound, so a slow close fails with its time shown.
    settle_until([&] { return !alive; }, 30000);
    EXPECT_FALSE(alive);
    EXPECT_LT(watch.Time(), 5000) << "a generous bound; the search stops within 64 KiB of a name";
    settle(5);
}
