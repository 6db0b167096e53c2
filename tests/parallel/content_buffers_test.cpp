// The pool of blocks for inflated entries: reuse, the limit on what it holds, blocks that
// outlive it, and takers on several threads.
#include "archive/content_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(ContentBuffers, CapacitiesAreThePowerOfTwoAtOrAboveTheSizeUpTo64MiB)
{
    constexpr std::size_t MiB = 1u << 20;
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 4096},           {1, 4096},           {4096, 4096},          {4097, 8192},
        {300000, MiB / 2},   {MiB, MiB},          {16 * MiB - 1, 16 * MiB},
        {16 * MiB + 1, 32 * MiB}, {64 * MiB, 64 * MiB}, {64 * MiB + 1, 65 * MiB},
        {300 * MiB - 5, 300 * MiB}, {SIZE_MAX - 3, SIZE_MAX - 3}};
    for (auto [size, capacity] : cases)
        EXPECT_EQ(content_buffers::capacity_for(size), capacity) << size;
}

TEST(ContentBuffers, BlocksGivenBackAreHandedOutAgainForTheSameCapacity)
{
    content_buffers pool(1u << 20);
    unsigned char* first = nullptr;
    {
        const content_buffers::block a = pool.take(5000);
        ASSERT_TRUE(a);
        EXPECT_EQ(a.capacity(), 8192u);
        std::memset(a.data(), 1, a.capacity());
        first = a.data();
    }
    EXPECT_EQ(pool.held_bytes(), 8192u);
    const content_buffers::block again = pool.take(8000);
    EXPECT_EQ(again.data(), first);
    const content_buffers::block other = pool.take(8000); // the first is in use
    const content_buffers::block larger = pool.take(300000);
    EXPECT_NE(other.data(), first);
    EXPECT_NE(larger.data(), first);
    EXPECT_EQ(pool.held_bytes(), 2 * 8192u + (1u << 19));
    std::memset(larger.data(), 2, larger.capacity()); // the whole capacity is usable
}

TEST(ContentBuffers, WhatIsHeldStaysWithinTheLimitOrWhatIsInUse)
{
    content_buffers pool(1u << 20);
    {
        std::vector<content_buffers::block> blocks;
        for (int i = 0; i < 5; ++i)
            blocks.push_back(pool.take(512u << 10));
        EXPECT_EQ(pool.held_bytes(), 5u * (512u << 10)); // in use: beyond the limit
    }
    EXPECT_EQ(pool.held_bytes(), 1u << 20); // two kept, three freed

    // A new capacity makes room by freeing idle blocks first.
    const content_buffers::block big = pool.take(1u << 20);
    EXPECT_EQ(pool.held_bytes(), 1u << 20);

    content_buffers none(0);
    { const content_buffers::block b = none.take(100); }
    EXPECT_EQ(none.held_bytes(), 0u);
}

TEST(ContentBuffers, BlocksOutliveThePool)
{
    content_buffers::block kept;
    {
        content_buffers pool(1u << 20);
        const content_buffers::block idle = pool.take(1u << 20);
        kept = pool.take(1u << 20);
    }
    ASSERT_TRUE(kept);
    std::memset(kept.data(), 3, kept.capacity());
    content_buffers::block moved = std::move(kept);
    EXPECT_FALSE(kept);
    EXPECT_EQ(moved.data()[17], 3);
}

// Each taker owns its block alone: what it wrote is still there when it gives it back.
TEST(ContentBuffers, TakersOnSeveralThreadsNeverShareABlock)
{
    content_buffers pool(4u << 20);
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const std::size_t size = 1000 + static_cast<std::size_t>((i * 7919 + t) % 400000);
                const content_buffers::block b = pool.take(size);
                const auto mark = static_cast<unsigned char>(t * 50 + i % 50);
                std::memset(b.data(), mark, size);
                std::this_thread::yield();
                faults[static_cast<std::size_t>(t)] +=
                    std::any_of(b.data(), b.data() + size, [&](unsigned char c) { return c != mark; });
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
    EXPECT_LE(pool.held_bytes(), 4u << 20);
}

} // namespace
