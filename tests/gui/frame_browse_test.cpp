// Browsing with real input: selecting a directory, toggling expansion, sorting by a header.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>

#include "app/path_bar.h"
#include "app/selection_commands.h"
#include "app/tarnwick_frame.h"
#include "archive/name_text.h"
#include "gui_test_util.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// ep (files a, b) > alpha (files x, y; sub-directory inner), beta (files p, q, r).
ArchiveSpec browse_spec()
{
    // alpha gets a sub-directory so that it can be expanded; beta gets none, and the expansion
    // test relies on that difference.
    DirSpec inner{.name = "inner", .files = {file("deep.txt", 1)}};
    DirSpec alpha{.name = "alpha", .files = {file("x", 10), file("y", 20)}, .dirs = {inner}};
    // The sizes put the files in a different order for each sort: by name p, q, r; by rising size
    // q, r, p; by falling size p, r, q.
    DirSpec beta{.name = "beta", .files = {file("p", 300), file("q", 100), file("r", 200)}};
    DirSpec root{.files = {file("a", 1), file("b", 2)}, .dirs = {alpha, beta}};
    return ArchiveSpec{.version = 7, .entry_points = {{.name = "ep", .root = root}}};
}

// Fixture whose tests start with the archive shown and handles to three of its directories at
// hand. The handles are plain pointers looked up in the archive, so the fixture shares ownership
// of it for as long as they are used.
class FrameBrowseTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Simulated clicks and keys go to whatever window is on top or has the focus, so the frame
        // has to come to the front.
        frame->Raise();
        frame->ShowArchive(open_spec(browse_spec()));
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        // A null parent asks for an entry point; the two lookups below need its handle as their
        // parent.
        entry = child_dir(*archive, nullptr, "ep");
        alpha = child_dir(*archive, entry, "alpha");
        beta = child_dir(*archive, entry, "beta");
    }

    void Click(wxDataViewCtrl* view, const wxDataViewItem& item, bool twice = false)
    {
        wxUIActionSimulator input;
        input.MouseMove(row_point(view, item.GetID()));
        // Lets the window take in the pointer's move before the button goes down.
        settle(20);
        if (twice)
            input.MouseDblClick();
        else
            input.MouseClick();
        settle(20);
    }
    const void* Listed() const { return frame->GetFileListModel()->GetDirectory(); }
    wxDataViewCtrl* Tree() const { return frame->GetTreeView(); }

    std::shared_ptr<Archive> archive;
    const void* entry = nullptr;
    const void* alpha = nullptr;
    const void* beta = nullptr;
};

TEST_F(FrameBrowseTest, SelectingADirectoryListsItsFiles)
{
    ASSERT_EQ(Listed(), entry);
    Click(Tree(), item_of(alpha));
    EXPECT_TRUE(settle_until([&] { return Listed() == alpha; }));
    EXPECT_EQ(Tree()->GetSelection().GetID(), alpha);
    // inner, then x and y.
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 3u);
    EXPECT_EQ(frame->GetFileListModel()->GetDirectoryRowCount(), 1u);

    wxUIActionSimulator input;
    input.Char(WXK_DOWN);
    EXPECT_TRUE(settle_until([&] { return Listed() == beta; }));
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 3u);

    // Clearing the selection empties the list.
    wxDataViewEvent cleared(wxEVT_DATAVIEW_SELECTION_CHANGED, Tree(), wxDataViewItem());
    Tree()->ProcessWindowEvent(cleared);
    EXPECT_EQ(Listed(), nullptr);
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 0u);
}

TEST_F(FrameBrowseTest, DoubleClickOrEnterTogglesExpansion)
{
    ASSERT_TRUE(Tree()->IsExpanded(item_of(entry)));
    ASSERT_FALSE(Tree()->IsExpanded(item_of(alpha)));

    Click(Tree(), item_of(alpha), true);
    EXPECT_TRUE(settle_until([&] { return Tree()->IsExpanded(item_of(alpha)); }));
    Click(Tree(), item_of(alpha), true);
    EXPECT_TRUE(settle_until([&] { return !Tree()->IsExpanded(item_of(alpha)); }));

    // A single click only selects the row, which makes it the one that Enter acts on. It stays
    // selected while collapsed, so the second Enter opens it again.
    Click(Tree(), item_of(entry));
    wxUIActionSimulator input;
    input.Char(WXK_RETURN);
    EXPECT_TRUE(settle_until([&] { return !Tree()->IsExpanded(item_of(entry)); }));
    input.Char(WXK_RETURN);
    EXPECT_TRUE(settle_until([&] { return Tree()->IsExpanded(item_of(entry)); }));

    // A directory without sub-directories has nothing to expand: it stays as it is.
    Click(Tree(), item_of(beta), true);
    // No change is expected that could be waited for, so a fixed pause gives a wrong toggle time
    // to show itself.
    settle(100);
    EXPECT_FALSE(Tree()->IsExpanded(item_of(beta)));
    EXPECT_TRUE(Tree()->IsExpanded(item_of(entry)));
}

TEST_F(FrameBrowseTest, ClickingAHeaderSortsTheList)
{
    frame->GetFileListModel()->SetDirectory(archive, beta);
    settle();
    wxDataViewCtrl* list = frame->GetFileListView();
    const auto names = [&] {
        std::string text;
        for (unsigned int row = 0; row < frame->GetFileListModel()->GetCount(); ++row)
            text += value_of(*frame->GetFileListModel(),
                             frame->GetFileListModel()->GetItem(row), 0).utf8_string();
        return text;
    };
    ASSERT_EQ(names(), "pqr");
    const wxDataViewItem q = frame->GetFileListModel()->GetItem(1);
    list->Select(q);

    // The header row lies above the rows; the second column starts after the first.
    const int x = list->GetColumn(0)->GetWidth() + list->GetColumn(1)->GetWidth() / 2;
    const int y = list->GetItemRect(frame->GetFileListModel()->GetItem(0), list->GetColumn(0)).y;
    ASSERT_GT(y, 8) << "no room for a header above the first row";
    wxUIActionSimulator input;
    const auto click_size_header = [&] {
        input.MouseMove(list->ClientToScreen(wxPoint(x, y / 2)));
        settle(20);
        input.MouseClick();
        settle(20);
    };

    click_size_header();
    EXPECT_TRUE(settle_until([&] { return names() == "qrp"; })) << names();
    wxDataViewColumn* size = list->GetColumn(1);
    EXPECT_TRUE(size->IsSortKey());
    EXPECT_TRUE(size->IsSortOrderAscending());
    EXPECT_EQ(list->GetSortingColumn(), size);
    EXPECT_EQ(frame->GetFileListModel()->GetHandle(list->GetSelection()),
              file_in(*archive, beta, "q"))
        << "the selected file stays selected";

    click_size_header();
    EXPECT_TRUE(settle_until([&] { return names() == "prq"; })) << names();
    EXPECT_TRUE(size->IsSortKey());
    EXPECT_FALSE(size->IsSortOrderAscending());

    // The order holds for the next directory shown, its sub-directory first.
    Click(Tree(), item_of(alpha));
    EXPECT_TRUE(settle_until([&] { return names() == "inneryx"; })) << names();
}

// Folders are listed as file managers list them: first, with the sizes of what they hold; a
// double click or Enter opens one, Backspace goes back up, and the path above the list shows
// where the list is, each directory a button that goes there.
TEST_F(FrameBrowseTest, SubDirectoriesAreListedAndOpenedFromTheList)
{
    ArchiveFileListModel* model = frame->GetFileListModel();
    wxDataViewCtrl* list = frame->GetFileListView();
    ASSERT_EQ(Listed(), entry);
    const auto names = [&] {
        std::vector<wxString> shown;
        for (unsigned int row = 0; row < model->GetCount(); ++row)
            shown.push_back(value_of(*model, model->GetItem(row), 0));
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<wxString>{"alpha", "beta", "a", "b"}));
    // x, y and inner's deep.txt; beta's three files.
    EXPECT_EQ(value_of(*model, model->GetItem(0), 1), "31 bytes");
    EXPECT_EQ(value_of(*model, model->GetItem(1), 1), "600 bytes");
    EXPECT_EQ(value_of(*model, model->GetItem(0), 3), "");

    // A double click on alpha opens it, in the list and the tree.
    list->SetFocus();
    Click(list, model->GetItem(0), true);
    EXPECT_TRUE(settle_until([&] { return Listed() == alpha; }));
    EXPECT_EQ(Tree()->GetSelection().GetID(), alpha);
    EXPECT_EQ(names(), (std::vector<wxString>{"inner", "x", "y"}));

    // Enter on inner opens it too.
    Click(list, model->GetItem(0));
    wxUIActionSimulator input;
    input.Char(WXK_RETURN);
    const void* inner = child_dir(*archive, alpha, "inner");
    EXPECT_TRUE(settle_until([&] { return Listed() == inner; }));
    EXPECT_EQ(Tree()->GetSelection().GetID(), inner);

    // The path: ep / alpha / inner, each a button.
    const std::vector<wxButton*>& buttons = frame->GetPathBar().GetButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->GetLabel(), "ep");
    EXPECT_EQ(buttons[1]->GetLabel(), "alpha");
    EXPECT_EQ(buttons[2]->GetLabel(), "inner");
    EXPECT_TRUE(buttons[0]->IsShownOnScreen());

    // Backspace goes up again.
    list->SetFocus();
    input.Char(WXK_BACK);
    EXPECT_TRUE(settle_until([&] { return Listed() == alpha; }));

    // A click on the path's first button goes to the entry point.
    ASSERT_EQ(frame->GetPathBar().GetButtons().size(), 2u);
    wxButton* top = frame->GetPathBar().GetButtons()[0];
    input.MouseMove(top->GetScreenRect().GetPosition() + wxPoint(3, 3));
    settle(20);
    input.MouseClick();
    EXPECT_TRUE(settle_until([&] { return Listed() == entry; }));
    EXPECT_EQ(Tree()->GetSelection().GetID(), entry);
    EXPECT_EQ(frame->GetPathBar().GetButtons().size(), 1u);

    // A directory has no preview, and the commands for files leave it out.
    list->UnselectAll();
    list->Select(model->GetItem(0));
    EXPECT_EQ(frame->GetSelectionCommands().MakeDragData({model->GetItem(0)}), nullptr);
}

TEST_F(FrameBrowseTest, NamesOutsideTheLocaleShowNonEmpty)
{
    // The byte E9 is é in Windows-1252 and is not valid UTF-8 by itself, so a plain UTF-8
    // conversion would fail on these names.
    DirSpec cafe{.name = "caf\xE9", .files = {file("\xE9t\xE9.txt", 1)}};
    frame->ShowArchive(open_spec(ArchiveSpec{
        .version = 7, .entry_points = {{.name = "ep", .root = {.dirs = {cafe}}}}}));
    settle();
    // ep holds no files of its own here, and the selection is expected on the directory below it.
    // The fixture's handles belong to the archive shown before and are not used.
    const wxDataViewItem shown = Tree()->GetSelection();
    EXPECT_EQ(value_of(*frame->GetTreeModel(), shown, 0), wxString(L"caf\u00e9"));
    ASSERT_EQ(frame->GetFileListModel()->GetCount(), 1u);
    EXPECT_EQ(value_of(*frame->GetFileListModel(), frame->GetFileListModel()->GetItem(0), 0),
              wxString(L"\u00e9t\u00e9.txt"));
}

} // namespace
