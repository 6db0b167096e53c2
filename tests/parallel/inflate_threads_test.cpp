// Inflating on threads that come and go, as the workers of a test or an extraction do: each
// thread borrows a fast decompressor and leaves nothing behind that its exit could spoil.
#include "archive/fast_decompressor.h"
#include "archive/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned char> zlib_packed(const std::vector<unsigned char>& content)
{
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    std::vector<unsigned char> packed(length);
    if (compress2(packed.data(), &length, content.data(), static_cast<uLong>(content.size()), 6) !=
        Z_OK)
        ADD_FAILURE() << "compress2 failed";
    packed.resize(length);
    return packed;
}

// Many rounds of short-lived threads, each inflating and allocating beside it so that memory a
// thread's exit gives back is soon handed out again: a decompressor freed twice, or one freed
// through a pointer read from freed memory, spoils the heap and shows as wrong bytes or a crash.
TEST(InflateOnThreads, ThreadsThatComeAndGoEachInflateRight)
{
    std::vector<unsigned char> content(48 << 10);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>((i * 7919) >> 5);
    const std::vector<unsigned char> packed = zlib_packed(content);

    std::atomic<int> wrong{0};
    constexpr int rounds = 400;
    constexpr int threads_per_round = 12;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < threads_per_round; ++t)
            threads.emplace_back([&, t] {
                std::vector<std::unique_ptr<unsigned char[]>> beside;
                for (int n = 0; n < 3; ++n) {
                    std::vector<unsigned char> out(content.size());
                    if (!inflate_exactly(packed.data(), packed.size(), out.data(), out.size()) ||
                        out != content)
                        ++wrong;
                    beside.emplace_back(new unsigned char[std::size_t(1000 + 400 * t + n)]);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(InflateOnThreads, ADecompressorGivenBackIsLentAgainAndTwoAtOnceDiffer)
{
    void* first = nullptr;
    {
        const fast_decompressor a;
        ASSERT_NE(a.get(), nullptr);
        first = a.get();
        const fast_decompressor b;
        ASSERT_NE(b.get(), nullptr);
        EXPECT_NE(static_cast<void*>(b.get()), first);
    }
    const fast_decompressor again;
    const fast_decompressor other;
    EXPECT_TRUE(static_cast<void*>(again.get()) == first ||
                static_cast<void*>(other.get()) == first);
}

} // namespace
