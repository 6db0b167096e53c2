// The Windows mapped file: views at any offset, identity, Unicode and long paths, and a view
// whose bytes become unreadable turning into zeros and a changed file instead of a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/mapped_file.h"
#include "io/windows_path.h"
#include "testsupport/fresh_directory.h"

namespace {

// Checks open_mapped_file and the views it hands out against real files on Windows. The fixture
// gives each test a directory of its own; the tests write files through the wide path, open them
// by their UTF-8 path and compare views, sizes or identities with what was written. The last test
// raises a page fault itself and so needs a view that is mapped at that moment.
std::vector<unsigned char> pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0 but byte 65536 is 5,
    // so a view that starts at the wrong 64 KiB block does not match.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return bytes;
}

// Written through the wide path, as a user's file with such a name would be.
void write(const std::string& utf8_path, const std::vector<unsigned char>& bytes)
{
    // Binary, or each byte 0x0A would be written as two and the file would outgrow `bytes`.
    std::ofstream out(std::filesystem::path(windows_path(utf8_path)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(out.good()) << utf8_path;
}

class MappedFileWindows : public testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        // The mapped files are locals of the test bodies and are closed by now, which matters
        // because Windows does not delete a file that is still mapped. The error code keeps a
        // failed removal from throwing.
        std::filesystem::remove_all(std::filesystem::path(windows_path(dir_)), ignored);
    }
    std::string dir_ = sga_test::make_fresh_directory(testing::TempDir(), "tarnwick-io-");
};

TEST_F(MappedFileWindows, ViewsAtAnyOffsetAreTheFilesBytes)
{
    const auto bytes = pattern(200000);
    const std::string path = dir_ + "/data.bin";
    write(path, bytes);
    const auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), bytes.size());
    // Windows maps views only from multiples of 65536, so these offsets lie on, just before and
    // just after such a boundary; 199990 + 10 ends exactly at the end of the file.
    for (const std::uint64_t offset : {0ull, 1ull, 65535ull, 65536ull, 131071ull, 199990ull}) {
        const auto range = file->map(offset, 10);
        ASSERT_TRUE(range) << offset;
        EXPECT_TRUE(std::equal(range->begin, range->end, bytes.begin() + offset)) << offset;
    }
    EXPECT_FALSE(file->map(199995, 10)) << "past the end";
    // The offset is 2^64 - 5, so adding 10 wraps to 5, which a plain comparison of the sum with
    // the size would accept.
    EXPECT_FALSE(file->map(~0ull - 4, 10)) << "wrapping";
    // An empty view is a success with length 0, not a failure.
    const auto empty = file->map(5, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_FALSE(file->changed_on_disk());
}

TEST_F(MappedFileWindows, UnicodeAndLongPathsOpen)
{
    std::string deep = dir_;
    while (deep.size() < 300)
        deep += "/\xD0\x9A\xD0\xB0\xD1\x82\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xB3-\xF0\x9F\x93\x81";
    ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(windows_path(deep))));
    const std::string path = deep + "/caf\xC3\xA9.sga";
    write(path, pattern(10));
    const auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->size(), 10u);
}

TEST_F(MappedFileWindows, IdentityIsTheFileNotThePath)
{
    const std::string path = dir_ + "/a.bin";
    write(path, pattern(100));
    // Same bytes as a.bin, so equal content cannot pass for equal identity.
    write(dir_ + "/b.bin", pattern(100));
    ASSERT_TRUE(::CreateHardLinkW(windows_path(dir_ + "/link.bin").c_str(),
                                  windows_path(path).c_str(), nullptr));
    const auto a = open_mapped_file(path.c_str());
    const auto link = open_mapped_file((dir_ + "/link.bin").c_str());
    const auto b = open_mapped_file((dir_ + "/b.bin").c_str());
    ASSERT_TRUE(a && link && b);
    EXPECT_EQ(a->identity(), link->identity());
    EXPECT_NE(a->identity(), b->identity());
}

TEST_F(MappedFileWindows, WhatIsNoDiskFileOpensNothing)
{
    write(dir_ + "/empty.bin", {});
    // Windows cannot map a file of length zero.
    EXPECT_FALSE(open_mapped_file((dir_ + "/empty.bin").c_str()));
    EXPECT_FALSE(open_mapped_file((dir_ + "/missing.bin").c_str()));
    EXPECT_FALSE(open_mapped_file(dir_.c_str()));
    EXPECT_FALSE(open_mapped_file("NUL"));
    EXPECT_FALSE(open_mapped_file("CON"));
}

// A share that goes away faults the next read of a view with EXCEPTION_IN_PAGE_ERROR; the fault
// is raised here as the system would raise it, for an address inside a live view.
TEST_F(MappedFileWindows, AnUnreadableViewReadsZerosAndMarksTheFile)
{
    const std::string path = dir_ + "/share.bin";
    write(path, pattern(100000));
    const auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);
    const auto range = file->map(70000, 1000);
    ASSERT_TRUE(range);
    // The byte at 70000 is 38; were it zero already, the check for zeros below would prove less.
    ASSERT_NE(range->begin[0], 0);

    // The fault's parameters: 0 for a read, the address that failed, and the status behind it. The
    // exception is raised as continuable, so the checks below are reached only if a handler
    // resumes execution.
    const ULONG_PTR information[3] = {0, reinterpret_cast<ULONG_PTR>(range->begin + 10),
                                      static_cast<ULONG_PTR>(0xC000020C)}; // connection lost
    ::RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 3, information);

    EXPECT_TRUE(file->changed_on_disk());
    // The whole range must be zero, also the ten bytes before the faulting address.
    for (const unsigned char* p = range->begin; p != range->end; ++p)
        ASSERT_EQ(*p, 0) << "at " << (p - range->begin);
    const auto again = file->map(0, 10);
    ASSERT_TRUE(again) << "other views still map";
}

} // namespace
