// The status bar: a directory's counts and sizes, a file's archive path, the archive's version and
// stored name.
#include <string>

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "app/tarnwick_frame.h"
#include "models/directory_summary.h"
#include "gui_test_util.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

TEST(DirectorySummary, CountsAndTotalsReadAsEnglish)
{
    struct Case {
        directory_summary summary;
        const char* text;
    };
    const Case cases[] = {
        {{}, "0 files, 0 sub-directories: 0 bytes, 0 bytes packed"},
        {{1, 1, 1, 1}, "1 file, 1 sub-directory: 1 byte, 1 byte packed"},
        {{2, 3, 1023, 1000}, "2 files, 3 sub-directories: 1 023 bytes, 1 000 bytes packed"},
        {{2, 3, 1234567, 1000},
         "2 files, 3 sub-directories: 1.2 MB (1 234 567 bytes), 1 000 bytes packed"},
        {{4000, 0, 9000000000, 8999999999},
         "4 000 files, 0 sub-directories: 8.4 GB (9 000 000 000 bytes), 8.4 GB packed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_directory_summary(c.summary), c.text);
}

// ep > data (files big1, big2 of 3 GB each, by their records; sub-directories a, b) > a (file x).
ArchiveSpec status_spec()
{
    sga_test::FileSpec big1 = file("big1", 10);
    // The record claims 3,000,000,000 bytes for a content of 10. Two such files add up to
    // 6,000,000,000, more than 32 bits hold, without a large archive being built; the packed sizes
    // add up to 10 + 20 = 30.
    big1.size = 3000000000u;
    big1.packed_size = 10;
    sga_test::FileSpec big2 = file("big2", 20);
    big2.size = 3000000000u;
    big2.packed_size = 20;
    DirSpec a{.name = "a", .files = {file("x", 5)}};
    DirSpec data{.name = "data", .files = {big1, big2}, .dirs = {a, DirSpec{.name = "b"}}};
    return ArchiveSpec{.version = 5,
                       .entry_points = {{.name = "ep", .root = {.dirs = {data}}}},
                       .name = u"Status \u00e9t\u00e9"};
}

class FrameStatusTest : public FrameTest {
protected:
    wxString Field(int i) const { return frame->GetStatusBar()->GetStatusText(i); }
};

TEST_F(FrameStatusTest, EmptyUntilAnArchiveIsShown)
{
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(Field(0), "");
    EXPECT_EQ(Field(1), "");
}

TEST_F(FrameStatusTest, SaysWhatIsSelectedAndTheVersion)
{
    frame->Raise();
    frame->ShowArchive(open_spec(status_spec()));
    const wxString directory = "2 files, 2 sub-directories: 5.6 GB (6 000 000 000 bytes), 30 bytes packed";
    EXPECT_TRUE(settle_until([&] { return Field(0) == directory; })) << Field(0);
    EXPECT_EQ(Field(1), wxString(L"SGA version 5: Status \u00e9t\u00e9"));

    // A file clicked in the list: its path as the command-line tool takes it, and its exact
    // size, which the list rounds.
    wxDataViewCtrl* list = frame->GetFileListView();
    // Below the sub-directories a and b, and big1.
    const void* big2 = frame->GetFileListModel()->GetItem(3).GetID();
    wxUIActionSimulator input;
    input.MouseMove(row_point(list, big2));
    settle(20);
    input.MouseClick();
    EXPECT_TRUE(settle_until([&] { return Field(0) == "ep/data/big2: 2.8 GB (3 000 000 000 bytes)"; })) << Field(0);

    // The selection gone, the directory is what is selected again.
    list->UnselectAll();
    wxDataViewEvent cleared(wxEVT_DATAVIEW_SELECTION_CHANGED, list, wxDataViewItem());
    list->ProcessWindowEvent(cleared);
    EXPECT_TRUE(settle_until([&] { return Field(0) == directory; })) << Field(0);

    // Another directory, by whatever road the list gets there.
    const auto archive = frame->GetTreeModel()->GetArchive();
    const void* data = child_dir(*archive, child_dir(*archive, nullptr, "ep"), "data");
    frame->GetTreeView()->Expand(item_of(data));
    settle();
    frame->GetFileListModel()->SetDirectory(archive, child_dir(*archive, data, "a"));
    EXPECT_TRUE(settle_until([&] {
        return Field(0) == "1 file, 0 sub-directories: 5 bytes, 5 bytes packed";
    })) << Field(0);
    frame->GetFileListView()->Select(frame->GetFileListModel()->GetItem(0));
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list,
                             frame->GetFileListModel()->GetItem(0));
    list->ProcessWindowEvent(selected);
    EXPECT_TRUE(settle_until([&] { return Field(0) == "ep/data/a/x: 5 bytes"; })) << Field(0);
}

// A file's time where its archive keeps one, version 2's from the header before its data, as
// the list shows it; none for a time of 0.
TEST_F(FrameStatusTest, ASelectedFilesTimeFollowsItsPath)
{
    sga_test::FileSpec timed = file("timed", 4);
    timed.modification_time = 1707377318;
    const ArchiveSpec wanted{.version = 2,
                           .entry_points = {{.name = "ep", .root = {.files = {file("untimed", 3),
                                                                              timed}}}}};
    frame->Raise();
    frame->ShowArchive(open_spec(wanted));
    settle();
    wxDataViewCtrl* list = frame->GetFileListView();
    const struct {
        const char* name;
        wxString shown;
    } cases[] = {
        {"timed", "ep/timed: 4 bytes, modified " +
                      wxDateTime(static_cast<time_t>(1707377318)).FormatISOCombined(' ')},
        {"untimed", "ep/untimed: 3 bytes"},
    };
    for (const auto& c : cases) {
        const wxDataViewItem row = frame->GetFileListModel()->FindHandle(
            file_in(*frame->GetTreeModel()->GetArchive(),
                    child_dir(*frame->GetTreeModel()->GetArchive(), nullptr, "ep"), c.name));
        list->UnselectAll();
        list->Select(row);
        wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list, row);
        list->ProcessWindowEvent(selected);
        EXPECT_TRUE(settle_until([&] { return Field(0) == c.shown; })) << Field(0);
    }
}

} // namespace
