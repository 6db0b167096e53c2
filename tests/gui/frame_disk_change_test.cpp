// An archive changed on disk by another process while the window shows it: the window reads
// zeros instead of dying, says so once naming the archive, and opens it again if asked.
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/archive_opener.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"

using namespace gui_test;
using extract_test::ExpectMessage;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

ArchiveSpec two_directories(const std::string& entry_point)
{
    DirSpec a{.name = "a", .files = {file("x", 10)}};
    DirSpec b{.name = "b", .files = {file("y", 20), file("z", 30)}};
    return ArchiveSpec{.version = 7,
                       .entry_points = {{.name = entry_point, .root = {.dirs = {a, b}}}}};
}

class FrameDiskChangeTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        path = write_archive(two_directories("first"), "changing.sga");
        frame->OpenArchive(path);
        settle();
        archive = frame->GetTreeModel()->GetArchive();
        ASSERT_TRUE(archive);
        b = child_dir(*archive, child_dir(*archive, nullptr, "first"), "b");
    }

    // Empties the file under the open archive, as a copy over its name does first, then shows
    // another directory: the tables it reads are gone.
    void EmptyAndBrowse()
    {
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        frame->GetFileListModel()->SetDirectory(archive, b);
        frame->GetTreeView()->Refresh();
    }

    ExpectMessage Question(int answer) const
    {
        return ExpectMessage("The archive " + wxString(path) +
                                 " changed on disk while it was shown.\n\nOpen it again?",
                             "Archive changed", wxICON_WARNING, answer);
    }

    std::string path;
    std::shared_ptr<Archive> archive;
    const void* b = nullptr;
};

TEST_F(FrameDiskChangeTest, TruncatedWhileShownIsReportedOnceAndTheWindowGoesOn)
{
    wxTEST_DIALOG(
        {
            EmptyAndBrowse();
            settle(200);
        },
        Question(wxID_NO));

    EXPECT_EQ(frame->GetTreeModel()->GetArchive(), archive);
    EXPECT_EQ(frame->GetFileListModel()->GetCount(), 0u) << "zeros list no files";
    // Asked once: more browsing and checks say nothing more.
    frame->GetFileListModel()->SetDirectory(archive, nullptr);
    settle(100);
    frame->GetOpener().CheckArchiveOnDisk();

    // The window still opens archives.
    const std::string other = write_archive(two_directories("other"), "other.sga");
    frame->OpenArchive(other);
    settle();
    EXPECT_NE(frame->GetTreeModel()->GetArchive(), archive);
}

TEST_F(FrameDiskChangeTest, RewrittenWhileShownIsOpenedAgainOnRequest)
{
    wxTEST_DIALOG(
        {
            EmptyAndBrowse();
            // The new content arrives under the same name, in the same file.
            sga_test::write_file(path, sga_test::build_archive(two_directories("second")));
            settle(200);
        },
        Question(wxID_YES));
    settle();

    const std::shared_ptr<Archive> reopened = frame->GetTreeModel()->GetArchive();
    ASSERT_NE(reopened, archive);
    EXPECT_NO_THROW(child_dir(*reopened, nullptr, "second"));
    EXPECT_FALSE(reopened->archive_file()->changed_on_disk());
}

} // namespace
