// Disk files mapped read-only: what opens, the bounds of map, 64 KiB views, sizes past 4 GiB.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core_test_util.h"
#include "io/descriptor_limit.h"
#include "io/mapped_file.h"
#include "io/memory_file.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;

// Bytes repeat every 256 positions through i * 31 alone; the i / 251 term shifts the pattern as it
// goes. Byte 0 is 0 while byte 65536 is 5, so data taken from the wrong 64 KiB view does not
// compare equal.
byte_buffer numbered(std::size_t n)
{
    byte_buffer b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 31 + i / 251);
    return b;
}

TEST(MappedFile, WhatCannotBeOpenedGivesNothing)
{
    TempDir dir;
    sga_test::write_file(dir.path("empty"), byte_buffer{});
    ASSERT_EQ(::mkdir(dir.path("sub").c_str(), 0755), 0);
    // A directory and an empty file exist and still give nothing, just like a missing file, a
    // missing parent and an empty path.
    const std::string cases[] = {dir.path("missing"), dir.path("sub"), dir.path("empty"),
                                 dir.path("missing/deeper"), ""};
    for (const std::string& path : cases)
        EXPECT_EQ(open_mapped_file(path.c_str()), nullptr) << path;
}

TEST(MappedFile, RangesAreTheRequestedBytes)
{
    TempDir dir;
    // 196,708 bytes: three whole 64 KiB views and a fourth of 100 bytes.
    const std::size_t n = 3 * 65536 + 100;
    const byte_buffer content = numbered(n);
    sga_test::write_file(dir.path("f"), content);
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), n);

    struct Case {
        std::uint64_t offset;
        std::uint32_t length;
    };
    // Around the 64 KiB view boundaries, at the start and up to the very end.
    const Case cases[] = {{0, 10},        {65537, 10},  {65535, 2},   {65536, 0},
                          {131071, 65000}, {n - 1, 1},  {0, static_cast<std::uint32_t>(n)},
                          {n, 0}};
    for (const Case& c : cases) {
        const shared_bytes r = file->map(c.offset, c.length);
        // An empty range still returns an object of length 0, even at offset n. Null is kept for
        // refusal, so callers can tell the two apart.
        ASSERT_TRUE(r) << c.offset << "+" << c.length;
        ASSERT_EQ(r->length(), c.length);
        EXPECT_TRUE(std::equal(r->begin, r->end, content.begin() + static_cast<long>(c.offset)))
            << c.offset << "+" << c.length;
    }
}

TEST(MappedFile, RangesNotWhollyInsideTheFileGiveNothing)
{
    TempDir dir;
    const std::size_t n = 1000;
    sga_test::write_file(dir.path("f"), numbered(n));
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);
    // The offset ~0 plus 2 wraps to 1, so comparing the plain sum with the size would accept it.
    // Offsets of 1 << 32 and above would look like 0 or 1 if cut to 32 bits. At n + 1 even an
    // empty range is refused.
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {
        {1, n},          {n, 1},           {n + 1, 0},          {65536, 1},
        {1ull << 32, 1}, {(1ull << 32) + 1, 10}, {~0ull, 2}, {0, 0xFFFFFFFFu},
    };
    for (auto [offset, length] : cases)
        EXPECT_EQ(file->map(offset, length), nullptr) << offset << "+" << length;
}

// Another process may truncate the archive while it is open: ranges past the new end must be
// refused rather than mapped, since touching them would fault.
TEST(MappedFile, RangesPastATruncationGiveNothing)
{
    TempDir dir;
    sga_test::write_file(dir.path("f"), numbered(200000));
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);
    // This range is good before the cut, so its refusal afterwards comes from the new size and not
    // from the size seen at opening.
    ASSERT_TRUE(file->map(150000, 1000));
    ASSERT_EQ(::truncate(dir.path("f").c_str(), 100000), 0);
    EXPECT_EQ(file->map(150000, 1000), nullptr);
    // 99999 + 2 is one byte past the new end of 100000, while a length of 1 ends exactly on it.
    EXPECT_EQ(file->map(99999, 2), nullptr);
    EXPECT_TRUE(file->map(99999, 1));
}

// Tables and entries are read in no particular order: the views themselves carry that advice,
// since it is the mapping's, not the descriptor's, that governs read-ahead for page faults.
TEST(MappedFile, ViewsAreAdvisedRandomReads)
{
    TempDir dir;
    sga_test::write_file(dir.path("f"), numbered(3 * 65536));
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);
    const shared_bytes view = file->map(70000, 100000);
    ASSERT_TRUE(view);

    // The view's address is looked up in the kernel's list of this process's mappings, where each
    // mapping's flags follow its address line.
    const auto at = reinterpret_cast<std::uintptr_t>(view->begin);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    std::string flags;
    while (std::getline(smaps, line)) {
        // An address line yields two hexadecimal numbers and starts a new mapping. Detail lines do
        // not, so they leave the current mapping in force until the next address line.
        std::uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2)
            inside = at >= begin && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            flags = line;
    }
    // "rr" is the flag Linux prints for a mapping advised for random reads; the leading space
    // keeps it from matching inside another word.
    EXPECT_NE(flags.find(" rr"), std::string::npos) << flags;
}

TEST(MappedFile, RangesOutliveTheFile)
{
    TempDir dir;
    const byte_buffer content = numbered(70000);
    sga_test::write_file(dir.path("f"), content);
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);
    // The same range is taken twice, across the boundary at 65536. Each result must keep its bytes
    // alive by itself, first without the file and then without the other.
    shared_bytes a = file->map(65530, 100);
    shared_bytes b = file->map(65530, 100);
    ASSERT_TRUE(a && b);
    file.reset();
    EXPECT_TRUE(std::equal(a->begin, a->end, content.begin() + 65530));
    a.reset();
    EXPECT_TRUE(std::equal(b->begin, b->end, content.begin() + 65530));
}

TEST(MappedFile, SizeOfASparseFileBeyond4GiB)
{
    TempDir dir;
    // 5,368,709,123 bytes, which does not fit in 32 bits.
    const std::uint64_t size = (5ull << 30) + 3;
    {
        const int fd = ::open(dir.path("big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Growing the file this way leaves a hole, so the test needs hardly any disk space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        const unsigned char mark[3] = {1, 2, 3};
        ASSERT_EQ(::pwrite(fd, mark, 3, static_cast<off_t>(size - 3)), 3);
        ::close(fd);
    }
    auto file = open_mapped_file(dir.path("big").c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), size);
    // The offset is 5,368,709,120. Cut to 32 bits it would be 1,073,741,824, inside the hole, and
    // would read zeros instead of 1, 2, 3.
    const shared_bytes tail = file->map(size - 3, 3);
    ASSERT_TRUE(tail);
    EXPECT_EQ((byte_buffer(tail->begin, tail->end)), (byte_buffer{1, 2, 3}));
    EXPECT_FALSE(file->map(size - 2, 3));
}

// Reading into a buffer gives what a mapping gives and refuses what it refuses; a range cut
// away by another process marks the file as changed.
TEST(MappedFile, ReadsGiveTheBytesAMappingGives)
{
    TempDir dir;
    const std::size_t n = 200000;
    const byte_buffer content = numbered(n);
    sga_test::write_file(dir.path("f"), content);
    // The disk file and the memory file go through the same cases, so they must agree on bounds as
    // well as bytes.
    const std::shared_ptr<File> files[] = {open_mapped_file(dir.path("f").c_str()),
                                           make_memory_file(content)};
    for (const std::shared_ptr<File>& file : files) {
        ASSERT_TRUE(file);
        const std::pair<std::uint64_t, std::uint32_t> cases[] = {
            {0, 10}, {65535, 70000}, {n - 1, 1}, {0, n}, {n, 0},
            {1, n},  {n, 1},         {~0ull, 2}, {1ull << 32, 1}};
        for (auto [offset, length] : cases) {
            byte_buffer bytes(length);
            // The mapping's answer is the expected one for read, so the two cannot drift apart on
            // which ranges they accept.
            const bool mapped = static_cast<bool>(file->map(offset, length));
            EXPECT_EQ(file->read(offset, length, bytes.data()), mapped) << offset << "+" << length;
            if (mapped) {
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(),
                                       content.begin() + static_cast<long>(offset)))
                    << offset << "+" << length;
            }
        }
    }

    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_EQ(::truncate(dir.path("f").c_str(), 100000), 0);
    byte_buffer bytes(1000);
    // 99000 + 1000 ends exactly at the new size and is still readable. The next read would end at
    // 100500, which was inside the file when it was opened; that failure marks the file as
    // changed.
    EXPECT_TRUE(file->read(99000, 1000, bytes.data()));
    EXPECT_FALSE(file->read(99500, 1000, bytes.data()));
    EXPECT_TRUE(file->changed_on_disk());
}

TEST(MemoryFile, SameBoundsAsADiskFile)
{
    const byte_buffer content = numbered(100);
    auto file = make_memory_file(content);
    EXPECT_EQ(file->size(), 100u);
    ASSERT_TRUE(file->map(0, 100));
    ASSERT_TRUE(file->map(100, 0));
    EXPECT_FALSE(file->map(1, 100));
    EXPECT_FALSE(file->map(~0ull, 2));
    // As with a disk file, a range stays readable after the file object is gone.
    shared_bytes r = file->map(40, 10);
    file.reset();
    EXPECT_TRUE(std::equal(r->begin, r->end, content.begin() + 40));
}

} // namespace

// Stored entries are copied into the output inside the kernel where the file system allows;
// the bytes must be those a mapping gives, and what a mapping would refuse, refused.
TEST(MappedFile, CopiesRangesIntoAnOpenFile)
{
    TempDir dir;
    const byte_buffer content = numbered(300000);
    sga_test::write_file(dir.path("f"), content);
    auto file = open_mapped_file(dir.path("f").c_str());
    ASSERT_TRUE(file);

    const int out = ::open(dir.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    // The bytes land at the output's current position, so the output begins with source byte
    // 70000.
    EXPECT_EQ(file->copy_to(out, 70000, 100000), File::copy_result::copied);
    EXPECT_EQ(file->copy_to(out, 0, 0), File::copy_result::copied);
    // 299999 + 2 is one past the end. After the truncation below, 210000 is refused as well,
    // although it lies within the size at opening.
    EXPECT_EQ(file->copy_to(out, 299999, 2), File::copy_result::source_unavailable);
    ASSERT_EQ(::truncate(dir.path("f").c_str(), 200000), 0);
    EXPECT_EQ(file->copy_to(out, 150000, 60000), File::copy_result::source_unavailable);
    ::close(out);

    auto written = open_mapped_file(dir.path("out").c_str());
    ASSERT_TRUE(written);
    // Exactly the first copy's length: the empty copy and the two refused ones added nothing.
    ASSERT_EQ(written->size(), 100000u);
    shared_bytes bytes = written->map(0, 100000);
    EXPECT_TRUE(std::equal(bytes->begin, bytes->end, content.begin() + 70000));

    // A pipe is no file to copy into: the caller maps and writes instead.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The range 0 to 10 is still valid in the shortened source, so this answer is about the target
    // and not the source.
    EXPECT_EQ(file->copy_to(pipe_ends[1], 0, 10), File::copy_result::not_supported);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

namespace {

// The directory being read holds a descriptor of its own and is counted too. Every call includes
// it, so counts may be compared with each other but not taken as exact.
std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

TEST(MappedFile, WhyItCannotBeOpenedIsTold)
{
    TempDir dir;
    sga_test::write_file(dir.path("empty"), byte_buffer{});
    ASSERT_EQ(::mkdir(dir.path("sub").c_str(), 0755), 0);
    // Reasons from the system are compared through strerror, which keeps the test independent of
    // their wording; the other two texts are fixed.
    const std::pair<std::string, std::string> cases[] = {
        {dir.path("missing"), std::strerror(ENOENT)},
        {dir.path("missing/deeper"), std::strerror(ENOENT)},
        {dir.path("sub"), "not a regular file"},
        {dir.path("empty"), "the file is empty"},
    };
    for (const auto& [path, reason] : cases) {
        std::string told;
        EXPECT_EQ(open_mapped_file(path.c_str(), told), nullptr) << path;
        EXPECT_EQ(told, reason) << path;
    }
    // The system's own reason when the process may open no more files.
    sga_test::write_file(dir.path("some"), numbered(100));
    // The file is written before the limit drops, since the child can open nothing afterwards, not
    // even to create it.
    const std::string some = dir.path("some");
    const auto refused_for_emfile = [&some] {
        // A limit of 0 makes every new open fail with EMFILE while descriptors already open stay
        // usable. It is set in the child that EXPECT_EXIT starts, so later tests keep their limit.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_NOFILE, &none);
        std::string told;
        const bool refused = open_mapped_file(some.c_str(), told) == nullptr;
        std::_Exit(refused && told == std::strerror(EMFILE) ? 0 : 1);
    };
    EXPECT_EXIT(refused_for_emfile(), ::testing::ExitedWithCode(0), "");
}

// Opened on demand, a file holds no descriptor between reads, reads as a held one does, and
// sees its path taken by another file as a change.
TEST(MappedFile, OnDemandHoldsNoDescriptorBetweenReads)
{
    TempDir dir;
    const byte_buffer bytes = numbered(200000);
    std::vector<std::shared_ptr<File>> files;
    // Counted before any file is opened; one descriptor kept by any of the 50 files would raise
    // the later counts.
    const std::size_t before = open_descriptors();
    for (int i = 0; i < 50; ++i) {
        const std::string path = dir.path("f" + std::to_string(i));
        sga_test::write_file(path, bytes);
        std::string reason;
        files.push_back(open_mapped_file(path.c_str(), reason, descriptor_use::on_demand));
        ASSERT_NE(files.back(), nullptr) << reason;
    }
    EXPECT_EQ(open_descriptors(), before);

    File& file = *files[7];
    EXPECT_EQ(file.size(), bytes.size());
    const shared_bytes view = file.map(70000, 1000);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::equal(view->begin, view->end, bytes.begin() + 70000));
    unsigned char read[300];
    // The 300 bytes run from 131000 to 131300 and so cross the view boundary at 131072.
    ASSERT_TRUE(file.read(131000, sizeof read, read));
    EXPECT_TRUE(std::equal(read, read + sizeof read, bytes.begin() + 131000));
    EXPECT_FALSE(file.changed_on_disk());
    EXPECT_EQ(open_descriptors(), before) << "nothing kept after the reads";

    // The archive replaced under its name: what is read now would not be its bytes.
    sga_test::write_file(dir.path("other"), bytes);
    // The new file has the same size and content, so neither can reveal the change; what differs
    // is which file the path now names.
    ASSERT_EQ(std::rename(dir.path("other").c_str(), dir.path("f7").c_str()), 0);
    EXPECT_EQ(file.map(0, 10), nullptr);
    EXPECT_TRUE(file.changed_on_disk());
    EXPECT_TRUE(std::equal(view->begin, view->end, bytes.begin() + 70000))
        << "a view taken before stays readable";
}

TEST(DescriptorLimit, TheSoftLimitIsRaisedToTheHardOne)
{
    const auto raised = [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The hard limit is capped at 4096 and never raised, since a process without privileges
        // may lower it but not lift it. An unlimited one also becomes 4096.
        const rlim_t hard = std::min<rlim_t>(limit.rlim_max, 4096);
        const rlimit low{64, hard};
        ::setrlimit(RLIMIT_NOFILE, &low);
        raise_descriptor_limit();
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The soft limit must go from 64 to the hard one exactly; the exit code carries the result
        // out of the child.
        std::_Exit(limit.rlim_cur == hard ? 0 : 1);
    };
    EXPECT_EXIT(raised(), ::testing::ExitedWithCode(0), "");
}
