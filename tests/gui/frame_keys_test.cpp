// The keyboard in the window: up to the parent directory, type-ahead in the list, Tab between
// the views.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/tarnwick_frame.h"
#include "gui_test_util.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// ep > top (files) > middle (files) > bottom (files).
ArchiveSpec nested_spec()
{
    // Each DirSpec is copied into its parent, so the tree is built from the innermost directory
    // outwards; a change to bottom after middle is built would be lost.
    DirSpec bottom{.name = "bottom", .files = {file("b.txt", 1)}};
    DirSpec middle{.name = "middle", .files = {file("m.txt", 1)}, .dirs = {bottom}};
    // The names are picked for type-ahead. Three start with "ba" in mixed case, and Bark comes
    // after cherry, so "bar" must stop at the earlier bar and only "bark" can reach Bark.
    DirSpec top{.name = "top",
                .files = {file("apple", 1), file("Banana", 2), file("bar", 3), file("cherry", 4),
                          file("Bark", 5)},
                .dirs = {middle}};
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = {.dirs = {top}}}}};
}

// SetUp opens the nested archive and looks up every level by name. Opening walks down past ep,
// which has a single directory and no files, so each test starts with top listed.
class FrameKeysTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->Raise();
        frame->ShowArchive(open_spec(nested_spec()));
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        entry = child_dir(*archive, nullptr, "ep");
        top = child_dir(*archive, entry, "top");
        middle = child_dir(*archive, top, "middle");
        bottom = child_dir(*archive, middle, "bottom");
    }

    void Show(const void* directory)
    {
        // Through the tree, as a click would, so that the tree knows the way up.
        frame->GetTreeView()->Expand(item_of(middle));
        settle();
        frame->GetTreeView()->Select(item_of(directory));
        // Selecting from code raises no event, so the one a click would cause is made by hand and
        // sent to the tree.
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, frame->GetTreeView(),
                                 item_of(directory));
        frame->GetTreeView()->ProcessWindowEvent(selected);
        settle();
    }
    const void* Listed() const { return frame->GetFileListModel()->GetDirectory(); }
    // GetSelection() gives an invalid item when nothing, or more than one row, is selected, and
    // the empty string stands for both.
    wxString SelectedName() const
    {
        const wxDataViewItem item = frame->GetFileListView()->GetSelection();
        return item.IsOk() ? value_of(*frame->GetFileListModel(), item, 0) : wxString();
    }

    std::shared_ptr<Archive> archive;
    const void* entry = nullptr;
    const void* top = nullptr;
    const void* middle = nullptr;
    const void* bottom = nullptr;
};

TEST_F(FrameKeysTest, BackspaceAndAltUpGoToTheParentDirectory)
{
    // The walk on opening has stopped at top because it holds files. From bottom, the keys below
    // should climb through middle and top to entry.
    ASSERT_EQ(Listed(), top);
    Show(bottom);
    frame->GetFileListView()->SetFocus();
    settle();
    wxUIActionSimulator input;
    input.Char(WXK_BACK);
    EXPECT_TRUE(settle_until([&] { return Listed() == middle; }));
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), middle);

    input.Char(WXK_UP, wxMOD_ALT);
    EXPECT_TRUE(settle_until([&] { return Listed() == top; }));
    input.Char(WXK_BACK);
    EXPECT_TRUE(settle_until([&] { return Listed() == entry; }));
    EXPECT_EQ(frame->GetTreeView()->GetSelection().GetID(), entry);

    // Above an entry point there is nothing to list: it stays.
    input.Char(WXK_BACK);
    // Waiting for a condition would prove nothing, as entry is listed already. The test waits a
    // fixed time instead and then checks that the key changed nothing.
    settle(100);
    EXPECT_EQ(Listed(), entry);
}

TEST_F(FrameKeysTest, TypingJumpsToTheFirstNameThatStartsWithIt)
{
    frame->GetFileListView()->SetFocus();
    settle();
    wxUIActionSimulator input;
    // The pause after each piece lets its keys be handled before the next piece is typed, while
    // staying short enough for the pieces to add up to one name.
    const auto type = [&](const char* text) {
        input.Text(text);
        settle(20);
    };
    type("b");
    EXPECT_TRUE(settle_until([&] { return SelectedName() == "Banana"; })) << SelectedName();
    // The typed name is now "bar", which Banana no longer matches. Case is ignored, so Bark would
    // match too, but bar comes first in the list.
    type("ar");
    EXPECT_TRUE(settle_until([&] { return SelectedName() == "bar"; })) << SelectedName();
    type("k");
    EXPECT_TRUE(settle_until([&] { return SelectedName() == "Bark"; })) << SelectedName();
    // Nothing starts with this: the selection stays where it was.
    type("z");
    // A fixed wait again, because the expected outcome of "barkz" is no change and there is
    // nothing to wait for.
    settle(50);
    EXPECT_EQ(SelectedName(), "Bark");

    // After a pause, typing starts a new name.
    wxMilliSleep(1100);
    type("c");
    EXPECT_TRUE(settle_until([&] { return SelectedName() == "cherry"; })) << SelectedName();
}

TEST_F(FrameKeysTest, TabMovesBetweenTheTreeAndTheList)
{
    frame->GetTreeView()->SetFocus();
    settle();
    // Climbs from the focused window through its parents, because a data view may give the focus
    // to a child window of its own rather than hold it itself.
    const auto focusIn = [](wxWindow* view) {
        for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent()) {
            if (w == view)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(focusIn(frame->GetTreeView()));
    wxUIActionSimulator input;
    input.Char(WXK_TAB);
    EXPECT_TRUE(settle_until([&] { return focusIn(frame->GetFileListView()); }));
    // Tab goes from the list straight back to the tree, so the two views form a closed ring. With
    // only two stops, Shift+Tab from the tree also arrives at the list.
    input.Char(WXK_TAB);
    EXPECT_TRUE(settle_until([&] { return focusIn(frame->GetTreeView()); }));
    input.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(settle_until([&] { return focusIn(frame->GetFileListView()); }));
    input.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(settle_until([&] { return focusIn(frame->GetTreeView()); }));
}

} // namespace
