// Archives changed by another process while open, and special files: nothing hangs or dies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "fuzz/walk_archive.h"
#include "io/mapped_file.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;

byte_buffer filled(std::size_t n, unsigned char value) { return byte_buffer(n, value); }

// A named pipe would block the open and a device may act on being opened: neither is opened.
// The pipe has a writer, so an open of it would return at once and show as an open event.
TEST(SpecialFiles, AreRefusedWithoutBeingOpened)
{
    TempDir dir;
    const std::string fifo = dir.path("pipe.sga");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    EXPECT_EQ(open_mapped_file(fifo.c_str()), nullptr);
    EXPECT_EQ(open_mapped_file("/dev/null"), nullptr);

    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the pipe was opened";
    ::close(watch);
    ::close(writer);
}

TEST(ChangedOnDisk, ATruncatedViewReadsZerosAndMarksTheFile)
{
    TempDir dir;
    const std::string path = dir.path("f");
    sga_test::write_file(path, filled(3 * 65536, 0xAB));
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);
    shared_bytes view = file->map(0, 3 * 65536);
    ASSERT_TRUE(view);
    EXPECT_FALSE(file->changed_on_disk());

    ASSERT_EQ(::truncate(path.c_str(), 65536), 0);
    // Pages past the new end would fault; they read as zeros instead.
    EXPECT_EQ(view->begin[65536 + 10], 0);
    EXPECT_EQ(view->begin[3 * 65536 - 1], 0);
    EXPECT_EQ(view->begin[10], 0xAB);
    EXPECT_TRUE(file->changed_on_disk());
    EXPECT_EQ(file->map(65536, 1), nullptr);
}

// A rewrite that keeps the length and touches no mapped page shows in the modification time.
TEST(ChangedOnDisk, ARewriteInPlaceIsNoticed)
{
    TempDir dir;
    const std::string path = dir.path("f");
    sga_test::write_file(path, filled(1000, 1));
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->changed_on_disk());

    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "x", 1, 500), 1);
    const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(::futimens(fd, later), 0);
    ::close(fd);
    EXPECT_TRUE(file->changed_on_disk());
}

// Every table of a version 7 archive lies in its data header: emptied under the open archive,
// the walk over all of it reads zeros, survives and leaves the mark.
TEST(ChangedOnDisk, AnArchiveEmptiedWhileOpenIsWalkedWithoutDying)
{
    TempDir dir;
    const std::string path = dir.path("a.sga");
    sga_test::write_file(path, sga_test::build_archive(sample_spec(7)));
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);
    const std::shared_ptr<Archive> archive = open_archive(file);
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* art = find_directory(*archive, main, {"data", "art"});
    const void* blue = find_file(*archive, art, "blue.txt"); // compressed

    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    walk_archive(*archive);
    EXPECT_EQ(archive->files(main).count, 0u);
    EXPECT_TRUE(file->changed_on_disk());
    // Its record now reads as zeros: whatever it claims, nothing is inflated as its content.
    try {
        archive->open_file(blue);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), archive_changed_message);
    }
}

// Faults outside every view of ours are not ours to hide: the process ends as it would have
// (or the sanitizer that was there first reports them).
TEST(ChangedOnDiskDeathTest, AFaultOutsideOurViewsStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = dir.path("f");
    sga_test::write_file(path, filled(3 * 4096, 7));
    // One of our own views first, so that the handler is installed.
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file && file->map(0, 10));
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            auto* bytes = static_cast<volatile unsigned char*>(
                ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
            if (::truncate(path.c_str(), 0) != 0)
                std::abort();
            std::fprintf(stderr, "%d\n", bytes[2 * 4096]);
        },
        "");
}

} // namespace
