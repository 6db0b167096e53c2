// The main window as it starts: size, title, File menu, splitter and the two views' columns.
#include <functional>

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "app/tarnwick_frame.h"
#include "gui_test_util.h"

using namespace gui_test;

namespace {

using FrameLayoutTest = FrameTest;

TEST_F(FrameLayoutTest, StartsAt800By600WithTheProgramTitle)
{
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetTitle(), "Brannox's Tarnwick");
    EXPECT_TRUE(frame->HasFlag(wxDEFAULT_FRAME_STYLE));
    EXPECT_EQ(frame->GetParent(), nullptr);
}

TEST_F(FrameLayoutTest, FileMenuHasOpenOpenFolderAndExitWithAccelerators)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // Fatal on purpose: the lines below dereference the bar, so the test has to stop here when
    // there is none.
    ASSERT_NE(bar, nullptr);
    // Other menus follow; File comes first.
    ASSERT_GE(bar->GetMenuCount(), 1u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    const wxMenu* menu = bar->GetMenu(0);
    // Open, Open Folder..., Recent Archives, Exit.
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    // Positions count from 0, and FindItemByPosition yields null past the end. The fatal count
    // check above is what lets these results be used unchecked. An entry added to the menu shifts
    // the positions here and in the table below.
    const wxMenuItem* folder = menu->FindItemByPosition(1);
    EXPECT_EQ(folder->GetItemLabel(), "Open &Folder...");
    EXPECT_EQ(folder->GetKind(), wxITEM_NORMAL);
    const wxMenuItem* recent = menu->FindItemByPosition(2);
    EXPECT_EQ(recent->GetItemLabel(), "Recent &Archives");
    EXPECT_TRUE(recent->IsSubMenu());

    // The two entries with accelerators are checked alike. Their positions, 0 and 3, are the ones
    // the checks above leave out.
    struct Expected {
        size_t position;
        int id;
        const char* label;
        int flags;
        int key;
    };
    const Expected items[] = {
        {0, wxID_OPEN, "&Open\tCtrl+O", wxACCEL_CTRL, 'O'},
        {3, wxID_EXIT, "&Exit\tAlt+F4", wxACCEL_ALT, WXK_F4},
    };
    for (size_t i = 0; i < 2; ++i) {
        const wxMenuItem* item = menu->FindItemByPosition(items[i].position);
        EXPECT_EQ(item->GetId(), items[i].id);
        EXPECT_EQ(item->GetItemLabel(), items[i].label);
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        // GetAccel parses the part of the label after the tab into a new entry that the caller
        // owns, or yields null when there is none. From "&Exit\tAlt+F4" it makes wxACCEL_ALT with
        // WXK_F4.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_TRUE(accel) << items[i].label;
        EXPECT_EQ(accel->GetFlags(), items[i].flags);
        EXPECT_EQ(accel->GetKeyCode(), items[i].key);
    }
}

TEST_F(FrameLayoutTest, TreeHasOneHeaderlessColumn)
{
    wxDataViewCtrl* tree = frame->GetTreeView();
    EXPECT_EQ(tree->GetParent(), frame->GetSplitter());
    EXPECT_TRUE(tree->HasFlag(wxDV_NO_HEADER));
    EXPECT_FALSE(tree->HasFlag(wxDV_MULTIPLE));
    EXPECT_EQ(tree->GetModel(), frame->GetTreeModel());
    // Fatal, since column 0 is fetched and dereferenced next.
    ASSERT_EQ(tree->GetColumnCount(), 1u);
    const wxDataViewColumn* column = tree->GetColumn(0);
    EXPECT_EQ(column->GetTitle(), "");
    EXPECT_EQ(column->GetModelColumn(), 0u);
    // Sortability is not asked: the toolkit reports any column as clickable, and without a
    // header nothing can be clicked.
    EXPECT_FALSE(column->IsResizeable());
    EXPECT_FALSE(column->IsReorderable());
    EXPECT_EQ(column->GetRenderer()->GetMode(), wxDATAVIEW_CELL_ACTIVATABLE);
}

TEST_F(FrameLayoutTest, FileListHasItsColumnsBelowTheSearchField)
{
    wxDataViewCtrl* list = frame->GetFileListView();
    // The search field above the list, together above the preview in the right pane of the
    // main splitter.
    wxWindow* pane = list->GetParent();
    // The nesting from the outside in: main splitter, preview splitter, pane, and in the pane the
    // search field and the list as siblings.
    EXPECT_EQ(pane->GetParent(), frame->GetPreviewSplitter());
    EXPECT_EQ(frame->GetPreviewSplitter()->GetParent(), frame->GetSplitter());
    EXPECT_EQ(frame->GetPreviewSplitter()->GetWindow1(), pane);
    EXPECT_EQ(frame->GetSearchField()->GetParent(), pane);
    // Positions are relative to the parent. Field and list share the pane, so their y values can
    // be compared directly.
    EXPECT_LT(frame->GetSearchField()->GetPosition().y, list->GetPosition().y);
    EXPECT_FALSE(list->HasFlag(wxDV_NO_HEADER));
    EXPECT_TRUE(list->HasFlag(wxDV_MULTIPLE));
    EXPECT_EQ(list->GetModel(), frame->GetFileListModel());

    struct Expected {
        const char* title;
        wxAlignment alignment;
        bool hidden;
    };
    // From shows only while many archives are shown as one.
    const Expected columns[] = {
        {"Name", wxALIGN_LEFT, false},      {"Size", wxALIGN_RIGHT, false},
        {"Packed Size", wxALIGN_RIGHT, false}, {"Modified", wxALIGN_RIGHT, false},
        {"From", wxALIGN_LEFT, true},
    };
    ASSERT_EQ(list->GetColumnCount(), 5u);
    // The index stands both for the place in the view and for the model's column, so the table
    // above has to follow the model's order too.
    for (unsigned int i = 0; i < 5; ++i) {
        const wxDataViewColumn* column = list->GetColumn(i);
        SCOPED_TRACE(columns[i].title);
        EXPECT_EQ(column->GetTitle(), columns[i].title);
        EXPECT_EQ(column->IsHidden(), columns[i].hidden);
        EXPECT_EQ(column->GetModelColumn(), i);
        // wxALIGN_LEFT is 0 and cannot be tested as a bit. Masking both sides with wxALIGN_RIGHT
        // gives 0 for Name and From and the right bit for the other three, and keeps any vertical
        // alignment out of the comparison.
        EXPECT_EQ(column->GetAlignment() & wxALIGN_RIGHT, columns[i].alignment & wxALIGN_RIGHT);
        EXPECT_TRUE(column->IsSortable());
        EXPECT_TRUE(column->IsResizeable());
        EXPECT_TRUE(column->IsReorderable());
        EXPECT_EQ(column->GetRenderer()->GetMode(), wxDATAVIEW_CELL_ACTIVATABLE);
    }
}

// The widths once came from the whole window's width, wider than the pane the list has: the
// last headers were cut off and the search field ran past the window's edge.
TEST_F(FrameLayoutTest, EveryColumnAndTheWholeSearchFieldShowAtTheDefaultSize)
{
    // The widths are judged for this size, so with another one the rest would mean nothing and the
    // test ends.
    ASSERT_EQ(frame->GetSize(), wxSize(800, 600));
    settle(100);
    wxDataViewCtrl* list = frame->GetFileListView();
    // Both areas are turned into screen coordinates, as client positions of different windows have
    // different origins. They are measured once, after the settle, and used for the rest of the
    // test.
    const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    const wxRect listArea(list->ClientToScreen(wxPoint(0, 0)), list->GetClientSize());
    EXPECT_TRUE(client.Contains(listArea)) << listArea.GetRight() << " > " << client.GetRight();

    // Side by side in whatever order, the shown columns end inside the list: with one archive,
    // and with many, when From shows too.
    const wxFont boldFont = list->GetFont().Bold();
    // Column 4 is From. The first pass hides it, the second shows it, and both sums are held
    // against the same list width.
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many archives" : "one archive");
        list->GetColumn(4)->SetHidden(!many);
        settle();
        int right = 0;
        for (unsigned int i = 0; i < list->GetColumnCount(); ++i) {
            const wxDataViewColumn* column = list->GetColumn(i);
            if (column->IsHidden())
                continue;
            // Wide enough for its header, which themes draw in bold, a sort arrow beside it
            // included.
            int titleWidth = 0;
            list->GetTextExtent(column->GetTitle(), &titleWidth, nullptr, nullptr, nullptr,
                                &boldFont);
            // The 24 pixels are the room beyond the title: one that is 40 pixels wide in bold
            // needs a column of at least 64.
            EXPECT_GE(column->GetWidth(), titleWidth + 24) << column->GetTitle();
            right += column->GetWidth();
        }
        // The sum is bounded on both sides. In a list 600 pixels wide the columns may end anywhere
        // from 451 to 600.
        EXPECT_LE(right, listArea.width);
        EXPECT_GT(right, listArea.width * 3 / 4) << "the columns leave most of the list empty";
    }

    const wxRect field = frame->GetSearchField()->GetScreenRect();
    EXPECT_TRUE(client.Contains(field)) << field.GetRight() << " > " << client.GetRight();
    EXPECT_LE(field.GetRight(), listArea.GetRight() + 4);
}

TEST_F(FrameLayoutTest, SashStandsAtAQuarterOfTheClientWidth)
{
    wxSplitterWindow* splitter = frame->GetSplitter();
    EXPECT_EQ(splitter->GetParent(), frame);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), frame->GetTreeView());
    EXPECT_EQ(splitter->GetWindow2(), frame->GetPreviewSplitter());
    // The cast drops the fraction: a client width of 798 gives 199.5, and the sash is expected at
    // 199.
    EXPECT_EQ(splitter->GetSashPosition(), static_cast<int>(frame->GetClientRect().width * 0.25));
    EXPECT_EQ(splitter->GetSize(), frame->GetClientSize());
}

TEST_F(FrameLayoutTest, TreeColumnSpansTheTreeWhateverTheSashAndFrameDo)
{
    wxDataViewCtrl* tree = frame->GetTreeView();
    // Reads both widths anew at each call, so that settle_until can ask again until the column has
    // caught up with the tree.
    const auto column_fills_tree = [&] {
        return tree->GetColumn(0)->GetWidth() == tree->GetClientSize().x;
    };
    EXPECT_TRUE(settle_until(column_fills_tree));

    frame->GetSplitter()->SetSashPosition(320);
    settle();
    // A quarter of 800 is about 200, so a tree wider than 250 shows that the sash move took
    // effect. Without this the next check could pass on the old width.
    EXPECT_GT(tree->GetClientSize().x, 250);
    EXPECT_TRUE(settle_until(column_fills_tree));

    frame->SetSize(wxSize(1000, 700));
    settle();
    EXPECT_TRUE(settle_until(column_fills_tree));
    frame->GetSplitter()->SetSashPosition(120);
    settle();
    EXPECT_LT(tree->GetClientSize().x, 150);
    EXPECT_TRUE(settle_until(column_fills_tree));
}

// Each way is meant to end its window, so the test makes a frame per round instead of taking one
// from the fixture.
TEST(FrameExit, FileExitAndAltF4CloseTheWindowAlike)
{
    const std::function<void(TarnwickFrame*)> ways[] = {
        [](TarnwickFrame* frame) {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            frame->ProcessWindowEvent(exit);
        },
        [](TarnwickFrame* frame) {
            // Simulated keys go to the window that has the focus, so the focus is set and settled
            // first.
            frame->GetTreeView()->SetFocus();
            settle();
            wxUIActionSimulator().Char(WXK_F4, wxMOD_ALT);
        },
    };
    for (const auto& close : ways) {
        auto* frame = new TarnwickFrame();
        frame->Show(true);
        frame->Raise();
        settle();
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            // Destroy events of child windows travel up to the frame too. Without comparing the
            // object, the first child to go would count as the end of the frame.
            if (event.GetEventObject() == frame)
                destroyed = true;
            event.Skip();
        });
        close(frame);
        // A closed top-level window is deleted later, from the event loop, and not within the
        // close call; hence the wait.
        EXPECT_TRUE(settle_until([&] { return destroyed; }));
        if (!destroyed)
            frame->Destroy();
        // The handler above writes to the local flag by reference, so a pending deletion gets time
        // to run before the flag goes out of scope.
        settle(5);
    }
}

} // namespace
