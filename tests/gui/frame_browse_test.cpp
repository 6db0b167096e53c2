// Browsing with real input: selecting a directory, toggling expansion, sorting by a header.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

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
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 2u);

    // The key goes to the tree because the click above gave it the focus. alpha is still
    // collapsed, so the next row down is beta and not inner.
    wxUIActionSimulator input;
    input.Char(WXK_DOWN);
    EXPECT_TRUE(settle_until([&] { return Listed() == beta; }));
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 3u);

    // Clearing the selection empties the list.
    wxDataViewEvent cleared(wxEVT_DATAVIEW_SELECTION_CHANGED, Tree(), wxDataViewItem());
    // Handed straight to the tree's handlers, which run before the call returns, so the checks
    // below need no waiting.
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
    // Joins the first column of the rows in the model's order. The names are single letters, so
    // the joined text shows the order unambiguously.
    const auto names = [&] {
        std::string text;
        for (unsigned int row = 0; row < frame->GetFileListModel()->GetCount(); ++row)
            text += value_of(*frame->GetFileListModel(),
                             frame->GetFileListModel()->GetItem(row), 0).utf8_string();
        return text;
    };
    ASSERT_EQ(names(), "pqr");
    // Taken from the middle row before sorting. Sorting moves q to the top, so the later check
    // compares the file's handle and not its row.
    const wxDataViewItem q = frame->GetFileListModel()->GetItem(1);
    list->Select(q);

    // The header row lies above the rows; the second column starts after the first.
    const int x = list->GetColumn(0)->GetWidth() + list->GetColumn(1)->GetWidth() / 2;
    // The top of the first row equals the header's height, so half of it is the header's middle.
    // With widths 200 and 80 and a first row at 24, the click lands at (240, 12).
    const int y = list->GetItemRect(frame->GetFileListModel()->GetItem(0), list->GetColumn(0)).y;
    ASSERT_GT(y, 8) << "no room for a header above the first row";
    wxUIActionSimulator input;
    const auto click_size_header = [&] {
        // The simulator takes screen coordinates, while x and y are relative to the list.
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

    // A second click on the same header turns the order round: 300, 200, 100 gives p, r, q.
    click_size_header();
    EXPECT_TRUE(settle_until([&] { return names() == "prq"; })) << names();
    EXPECT_TRUE(size->IsSortKey());
    EXPECT_FALSE(size->IsSortOrderAscending());

    // The order holds for the next directory shown.
    Click(Tree(), item_of(alpha));
    // Falling size puts y (20) before x (10); the order by name would read "xy".
    EXPECT_TRUE(settle_until([&] { return names() == "yx"; })) << names();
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
