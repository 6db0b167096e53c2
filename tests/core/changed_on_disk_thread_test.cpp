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

TEST(ChangedOnDiskThreads, ReadersOnManyThreadsSurviveATruncation)
{
    TempDir dir;
    const std::string path = dir.path("f");
    constexpr std::size_t size = 64 * 65536;
    sga_test::write_file(path, byte_buffer(size, 0x5A));
    auto file = open_mapped_file(path.c_str());
    ASSERT_TRUE(file);

    std::atomic<bool> start{false};
    std::vector<std::jthread> readers;
    std::atomic<std::uint64_t> sum{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            while (!start.load())
                std::this_thread::yield();
            for (int round = 0; round < 50; ++round) {
                const std::uint64_t offset = ((round * 4 + t) % 64) * 65536ull;
                shared_bytes view = file->map(offset, 65536);
                if (!view)
                    continue; // refused once the file is shorter
                std::uint64_t local = 0;
                for (std::size_t i = 0; i < view->length(); i += 512)
                    local += view->begin[i];
                sum += local;
            }
        });
    }
    start = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    readers.clear();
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
