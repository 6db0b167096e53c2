/*
 * Checks that ordered_results runs a callable for each index on one or more jobs and hands the
 * results back through next() in index order. Each test builds the object from a job count, an
 * item count and the work, some with a cost per item and limits, then takes results on its own
 * thread. Work may run on worker threads, so counters shared with it are atomics, except with a
 * single job. Those counters are declared before the object, so they outlive every worker that
 * refers to them.
 */
#include "parallel/ordered_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

namespace {

using namespace std::chrono_literals;

// Uneven work so that later indices often finish before earlier ones.
void uneven_pause(std::size_t index)
{
    // Indices 0, 7, 14 and so on are slow, so with several jobs 1 to 6 can finish while the caller
    // still waits for 0.
    if (index % 7 == 0)
        std::this_thread::sleep_for(200us);
}

class OrderedResultsOrder : public testing::TestWithParam<std::tuple<unsigned, std::size_t>> {};

TEST_P(OrderedResultsOrder, GivesEveryResultInIndexOrder)
{
    const auto [jobs, count] = GetParam();
    ordered_results<std::string> results(jobs, count, [](std::size_t i) {
        uneven_pause(i);
        return std::to_string(i * 3);
    });
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(results.next(), std::to_string(i * 3)) << "index " << i;
    // With a count of 0 the loop is skipped, so taken() must be 0 and the very first next() must
    // throw.
    EXPECT_EQ(results.taken(), count);
    EXPECT_THROW(results.next(), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(JobsAndCounts, OrderedResultsOrder,
                         testing::Combine(testing::Values(1u, 2u, 5u),
                                          testing::Values(std::size_t{0}, std::size_t{1},
                                                          std::size_t{6}, std::size_t{500})));

TEST(OrderedResults, OneJobWorksLazilyOnTheCallersThread)
{
    const auto caller = std::this_thread::get_id();
    // A plain counter is enough because the single job runs inside next() on this thread; the work
    // checks that too.
    std::size_t calls = 0;
    ordered_results<int> results(1, 3, [&](std::size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++calls;
        return static_cast<int>(i);
    });
    EXPECT_EQ(calls, 0u);
    results.next();
    EXPECT_EQ(calls, 1u);
}

TEST(OrderedResults, AFailureComesAtItsOwnTurnAndLaterResultsStillCome)
{
    for (unsigned jobs : {1u, 2u, 4u}) {
        std::atomic<std::size_t> done{0};
        ordered_results<int> results(jobs, 10, [&](std::size_t i) {
            // Counted before the throw, so index 3 is included and the wait for 10 below can end.
            ++done;
            if (i == 3)
                throw std::runtime_error("bad entry 3");
            return static_cast<int>(i);
        });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(results.next(), i);
        // With one job nothing runs ahead, so done would stay at 3 and this wait would never end.
        if (jobs > 1) {
            // The workers go on past the failing index before the caller reaches it.
            while (done < 10)
                std::this_thread::sleep_for(100us);
        }
        try {
            results.next();
            ADD_FAILURE() << "no exception with " << jobs << " jobs";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad entry 3");
        }
        // The failure used up its turn: the next call gives 4, not index 3 again.
        for (int i = 4; i < 10; ++i)
            EXPECT_EQ(results.next(), i);
    }
}

TEST(OrderedResults, WorkersStayWithinTheItemAndCostLimits)
{
    struct limit_case {
        ordered_limits limits;
        std::uint64_t cost_each;
        std::size_t most_ahead;
    };
    // In the first case the item limit binds: 4 items cost only 4 of 1000. In the second the cost
    // binds: two items cost 20 of 25, and a third would make 30.
    for (const limit_case& c : {limit_case{{4, 1000}, 1, 4}, limit_case{{64, 25}, 10, 2}}) {
        std::atomic<std::size_t> taken{0};
        std::atomic<std::size_t> most_ahead{0};
        std::atomic<std::size_t> calls{0};
        ordered_results<std::size_t> results(
            3, 200,
            [&](std::size_t i) {
                ++calls;
                // The min keeps the unsigned difference at 0 once taken has passed i. taken is
                // raised only after next() returns, so it can lag: item 4 begun just after item 0
                // was handed out counts as 4 ahead, which the bound allows.
                const std::size_t ahead = i - std::min(i, taken.load());
                std::size_t seen = most_ahead.load();
                // Keeps the maximum across workers: a failed exchange reloads seen, and the loop
                // ends once a larger value is stored.
                while (ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead)) {
                }
                return i;
            },
            [&](std::size_t) { return c.cost_each; }, c.limits);
        // The workers get their start before the first result is asked for: where threads start
        // slowly and short sleeps round to none (Windows), the caller would otherwise do every
        // item itself. Two items begun by workers put one ahead of the caller.
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (calls.load() < 2 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(1ms);
        for (std::size_t i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(50us);  // a slow writer, so the workers run ahead
            ASSERT_EQ(results.next(), i);
            ++taken;
        }
        EXPECT_LE(most_ahead.load(), c.most_ahead);
        EXPECT_GE(most_ahead.load(), 1u) << "nothing ran ahead of the caller";
    }
}

TEST(OrderedResults, AnItemCostlierThanTheBoundStillGetsDone)
{
    // Each item costs 2^40 against a bound of 1024. Held strictly, the bound would let no item
    // start and next() would wait for ever.
    ordered_results<int> results(
        2, 3, [](std::size_t i) { return static_cast<int>(i) + 1; },
        [](std::size_t) { return std::uint64_t{1} << 40; }, ordered_limits{8, 1024});
    EXPECT_EQ(results.next(), 1);
    EXPECT_EQ(results.next(), 2);
    EXPECT_EQ(results.next(), 3);
}

TEST(OrderedResults, StoppingOrLeavingEarlyNeitherHangsNorLosesOrder)
{
    std::atomic<std::size_t> calls{0};
    {
        ordered_results<int> results(2, 1000, [&](std::size_t i) {
            ++calls;
            std::this_thread::sleep_for(100us);
            return static_cast<int>(i);
        });
        EXPECT_EQ(results.next(), 0);
        results.stop();
        // What was started still arrives; the rest is done by the caller itself.
        for (int i = 1; i < 100; ++i)
            ASSERT_EQ(results.next(), i);
    }
    // Only 100 results were asked for, so a count below 1000 shows that neither stop() nor the
    // destructor works through the rest.
    EXPECT_LT(calls.load(), 1000u);
    {
        ordered_results<int> abandoned(2, 1000, [](std::size_t i) {
            std::this_thread::sleep_for(100us);
            return static_cast<int>(i);
        });
        // Leaving the block without stop() puts the whole shutdown on the destructor, with most
        // items not yet begun.
        EXPECT_EQ(abandoned.next(), 0);
    }
}

}  // namespace
