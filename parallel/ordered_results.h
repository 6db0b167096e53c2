// Results of work(0), work(1), ... computed ahead on worker threads and taken in index order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "parallel/job_count.h"

// How far the workers may run ahead of the caller: memory held by results not yet taken is
// bounded by both.
struct ordered_limits {
    std::size_t items = 64;
    // Summed cost (bytes, say) of results started but not yet taken. One item alone may exceed
    // it, so that an entry larger than the bound still gets done.
    std::uint64_t cost = std::uint64_t{64} << 20;
};

// With jobs <= 1 no thread is started and next() runs work(i) on the caller's thread, exactly a
// plain loop. With more, `jobs` threads run work in index order ahead of the caller, within the
// limits; next() hands each result (or rethrows what work threw for it) in index order, so the
// caller sees the same sequence either way. Work must be safe to run on any thread.
template <class Result>
class ordered_results {
public:
    using work_function = std::function<Result(std::size_t)>;
    using cost_function = std::function<std::uint64_t(std::size_t)>;

    ordered_results(unsigned jobs, std::size_t count, work_function work, cost_function cost = {},
                    ordered_limits limits = {})
        : count_(count), work_(std::move(work)), cost_(std::move(cost)), limits_(limits)
    {
        if (limits_.items == 0)
            limits_.items = 1;
        if (jobs <= 1 || count <= 1)
            return;
        const std::size_t threads = std::min<std::size_t>(jobs, count);
        workers_.reserve(threads);
        try {
            for (std::size_t i = 0; i < threads; ++i)
                workers_.emplace_back([this] { run_worker(); });
        } catch (...) {
            stop_and_join();
            throw;
        }
    }

    ordered_results(const ordered_results&) = delete;
    ordered_results& operator=(const ordered_results&) = delete;

    ~ordered_results() { stop_and_join(); }

    Result next()
    {
        if (taken_ >= count_)
            throw std::logic_error("ordered_results: no results left");
        if (workers_.empty()) {
            const std::size_t index = taken_++;
            return work_(index);
        }

        std::unique_lock lock(mutex_);
        if (taken_ == started_) {
            // No worker has reached this index yet (or they were stopped): do it here rather
            // than wait.
            const std::size_t index = started_++;
            ++taken_;
            const bool wake = worker_wanted();
            lock.unlock();
            if (wake)
                wake_workers_.notify_one();
            return work_(index);
        }
        if (!slots_.front().done) {
            consumer_waiting_ = true;
            result_ready_.wait(lock, [this] { return slots_.front().done; });
            consumer_waiting_ = false;
        }
        slot front = std::move(slots_.front());
        slots_.pop_front();
        cost_in_flight_ -= front.cost;
        ++taken_;
        // One result taken makes room for one more start; a worker that starts passes the
        // wake on while there is room, so that no hand-over wakes every sleeping worker.
        const bool wake = worker_wanted();
        lock.unlock();
        if (wake)
            wake_workers_.notify_one();
        if (front.error)
            std::rethrow_exception(front.error);
        return std::move(*front.value);
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_workers_.notify_all();
    }

    // Only the caller's thread changes it.
    std::size_t taken() const { return taken_; }

private:
    struct slot {
        std::uint64_t cost = 0;
        bool done = false;
        std::optional<Result> value;
        std::exception_ptr error;
    };

    bool may_start(std::uint64_t cost) const
    {
        if (started_ >= count_ || started_ - taken_ >= limits_.items)
            return false;
        return slots_.empty() || cost_in_flight_ + cost <= limits_.cost;
    }

    // The cost of the next index to start, asked once however often it is looked at.
    std::uint64_t next_cost()
    {
        if (!cost_)
            return 0;
        if (costed_index_ != started_) {
            costed_index_ = started_;
            costed_value_ = cost_(started_);
        }
        return costed_value_;
    }

    // A sleeping worker could start the next index now.
    bool worker_wanted()
    {
        return idle_workers_ > 0 && !stopping_ && started_ < count_ && may_start(next_cost());
    }

    void run_worker()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::uint64_t cost = 0;
            for (;;) {
                if (stopping_ || started_ >= count_)
                    return;
                cost = next_cost();
                if (may_start(cost))
                    break;
                ++idle_workers_;
                wake_workers_.wait(lock);
                --idle_workers_;
            }
            const std::size_t index = started_++;
            slots_.push_back(slot{cost, false, std::nullopt, nullptr});
            cost_in_flight_ += cost;
            const bool wake = worker_wanted();
            lock.unlock();
            if (wake)
                wake_workers_.notify_one();

            std::optional<Result> value;
            std::exception_ptr error;
            try {
                value.emplace(work_(index));
            } catch (...) {
                error = std::current_exception();
            }

            lock.lock();
            // Slots before ours may have been taken meanwhile; ours cannot have been.
            slot& mine = slots_[index - taken_];
            mine.value = std::move(value);
            mine.error = error;
            mine.done = true;
            // Only the result the caller waits for is worth waking it.
            if (consumer_waiting_ && index == taken_) {
                lock.unlock();
                result_ready_.notify_one();
                lock.lock();
            }
        }
    }

    void stop_and_join()
    {
        stop();
        for (auto& worker : workers_)
            if (worker.joinable())
                worker.join();
        workers_.clear();
    }

    const std::size_t count_;
    work_function work_;
    cost_function cost_;
    ordered_limits limits_;

    std::mutex mutex_;
    std::condition_variable wake_workers_;
    std::condition_variable result_ready_;
    std::deque<slot> slots_;  // indices taken_ .. started_-1, in order
    std::size_t started_ = 0;
    std::size_t taken_ = 0;
    std::uint64_t cost_in_flight_ = 0;
    std::size_t costed_index_ = static_cast<std::size_t>(-1);
    std::uint64_t costed_value_ = 0;
    std::size_t idle_workers_ = 0;      // waiting for room to start
    bool consumer_waiting_ = false;     // next() waits for the front slot
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
