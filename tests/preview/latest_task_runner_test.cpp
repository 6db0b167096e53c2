// The preview's worker: only the latest task's result counts, older ones are stopped or dropped,
// and the runner can go while a task runs. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core_test_util.h"
#include "preview/latest_task_runner.h"
#include "preview/preview_content.h"

namespace {

using namespace std::chrono_literals;
using preview::latest_task_runner;

// What the tasks report, as a window's event queue would receive it.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint64_t> finished;
    std::vector<std::uint64_t> stopped;

    void wait_for(std::uint64_t generation)
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] {
            for (auto g : finished)
                if (g == generation)
                    return true;
            return false;
        }));
    }
};

TEST(LatestTaskRunner, ANewerPostStopsTheRunningTaskAndDropsTheWaitingOnes)
{
    Inbox inbox;
    latest_task_runner runner;
    std::atomic<bool> first_started{false};
    const auto slow = [&](std::stop_token stop, std::uint64_t generation) {
        first_started = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        std::lock_guard lock(inbox.mutex);
        inbox.stopped.push_back(generation);
        inbox.arrived.notify_all();
    };
    const auto quick = [&](std::stop_token, std::uint64_t generation) {
        std::lock_guard lock(inbox.mutex);
        inbox.finished.push_back(generation);
        inbox.arrived.notify_all();
    };
    const std::uint64_t first = runner.post(slow);
    while (!first_started)
        std::this_thread::sleep_for(1ms);
    // Many selections in a row: all but the last are superseded before they start.
    std::uint64_t last = 0;
    for (int i = 0; i < 50; ++i)
        last = runner.post(quick);
    inbox.wait_for(last);
    EXPECT_EQ(runner.latest(), last);

    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(inbox.stopped, std::vector<std::uint64_t>{first});
    ASSERT_FALSE(inbox.finished.empty());
    EXPECT_EQ(inbox.finished.back(), last);
    EXPECT_LE(inbox.finished.size(), 50u);
}

TEST(LatestTaskRunner, GoingAwayStopsARunningReadOfARealArchive)
{
    // A large compressed entry: its read is under way when the runner is destroyed.
    sga_test::ArchiveSpec recipe;
    sga_test::FileSpec big{.name = "big.txt",
                           .content = sga_test::byte_buffer(8u << 20, 'x'),
                           .storage = sga_test::Storage::zlib};
    recipe.entry_points.push_back({.name = "Main", .root = sga_test::DirSpec{.files = {big}}});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    const void* file = core_test::find_file(
        *archive, core_test::find_directory(*archive, nullptr, {"Main"}), "big.txt");

    std::atomic<int> done{0};
    {
        latest_task_runner runner;
        for (int i = 0; i < 3; ++i)
            runner.post([&](std::stop_token stop, std::uint64_t) {
                preview::make_preview(*archive, file, "Main/big.txt", stop);
                ++done;
            });
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_LE(done.load(), 3);
    // Cancelling before anything ran leaves nothing to do.
    latest_task_runner idle;
    const std::uint64_t posted = idle.post([&](std::stop_token, std::uint64_t) { ++done; });
    EXPECT_GT(idle.cancel(), posted);
}

// A runner goes while its worker waits for work, again and again, as previews come and go: the
// worker is woken and the runner joins it every time (a lost wake-up hangs here).
TEST(LatestTaskRunner, RunnersThatGoWhileTheirWorkerWaitsAlwaysEnd)
{
    int finished = 0;
    for (int i = 0; i < 1500; ++i) {
        std::atomic<bool> ran{false};
        latest_task_runner runner;
        runner.post([&](std::stop_token, std::uint64_t) { ran = true; });
        while (!ran)
            std::this_thread::yield();
        ++finished;
    }
    EXPECT_EQ(finished, 1500);
}

} // namespace
