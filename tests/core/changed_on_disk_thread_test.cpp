// Archives truncated by another process while threads read them: the fault handler serves any
// thread, and an inflate that loses its packed bytes never yields content.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "io/mapped_file.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;

// Four bits of noise per byte: packed to about half, which takes the inflater a while.
byte_buffer noise(std::size_t n)
{
    byte_buffer bytes(n);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x & 0x0F);
    }
    return bytes;
}

byte_buffer zlib_fast(const byte_buffer& content)
{
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    byte_buffer packed(length);
    if (compress2(packed.data(), &length, content.data(), static_cast<uLong>(content.size()), 1) !=
        Z_OK)
        throw std::runtime_error("compress2 failed");
    packed.resize(length);
    return packed;
}

// Each thread holds a view made before the cut and reads it after: every page faults, on all
// threads at once, and reads as zeros.
TEST(ChangedOnDiskThreads, ReadersOnManyThreadsSurviveATruncation)
{
    TempDir dir;
    const std::string path = dir.path("f");
    constexpr std::uint32_t per_thread = 16 * 65536;
    constexpr int threads = 4;
    sga_test::write_file(path, byte_buffer(threads * per_thread, 0x5A));
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);

    std::atomic<bool> cut{false};
    std::atomic<std::uint64_t> nonzero{0};
    std::vector<std::jthread> readers;
    for (int t = 0; t < threads; ++t) {
        shared_bytes view = file->map(std::uint64_t{per_thread} * t, per_thread);
        ASSERT_TRUE(view);
        readers.emplace_back([&, view] {
            while (!cut.load())
                std::this_thread::yield();
            for (std::size_t i = 0; i < view->length(); i += 1024)
                nonzero += view->begin[i] != 0;
        });
    }
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    cut = true;
    readers.clear();
    EXPECT_EQ(nonzero.load(), 0u);
    EXPECT_TRUE(file->changed_on_disk());
}

// The packed stream is larger than one mapping window, so the inflater maps and reads it piece
// by piece while the file is cut from under it.
TEST(ChangedOnDiskThreads, AnInflateWhosePackedBytesAreCutGivesNoContent)
{
    TempDir dir;
    const std::string path = dir.path("big.sga");
    const byte_buffer content = noise(32u << 20);
    sga_test::ArchiveSpec recipe{
        .version = 7,
        .entry_points = {{.name = "e",
                          .root = {.files = {{.name = "big.bin",
                                              .content = content,
                                              .storage = sga_test::Storage::zlib,
                                              .packed = zlib_fast(content)}}}}}};
    sga_test::write_file(path, sga_test::build_archive(recipe));
    const std::shared_ptr<Archive> archive = open_archive(open_mapped_file(path.c_str()));
    const void* big = archive->files(archive->directories(nullptr).at(0)).at(0);

    std::atomic<bool> inflating{false};
    std::atomic<bool> truncated{false};
    std::jthread cutter([&] {
        while (!inflating.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::truncate(path.c_str(), 4096), 0);
        truncated = true;
    });

    std::string error;
    bool returned_before_the_cut = false;
    inflating = true;
    try {
        const std::shared_ptr<File> inflated = archive->open_file(big);
        returned_before_the_cut = !truncated.load();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    cutter.join();

    if (returned_before_the_cut)
        GTEST_SKIP() << "the inflate finished before the file was cut";
    EXPECT_EQ(error, archive_changed_message);
    EXPECT_TRUE(archive->archive_file()->changed_on_disk());
}

} // namespace
