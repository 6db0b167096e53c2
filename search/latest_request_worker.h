// One thread answering requests about a source, the newest request replacing any older one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// The request protocol the search workers share; what is built and what a request does are
// the owner's. The index is built on the first request (or prepare) and kept until the source
// changes. A request, a cancel or a new source overtakes the request being answered: the
// generation moves on, and the answer is expected to notice that and give up.
template <class Source, class Index, class Request = std::wstring>
class latest_request_worker {
public:
    struct hooks {
        // Builds the index of `source`; may give up early once `*cancel` turns true (what it
        // returns then is thrown away).
        std::function<std::shared_ptr<const Index>(std::shared_ptr<Source> source,
                                                   const std::atomic<bool>* cancel)>
            build;
        // Answers request `mine` with `index`; gives up once `generation` moves past `mine`.
        std::function<void(const std::shared_ptr<const Index>& index, Request request,
                           std::uint64_t mine, const std::atomic<std::uint64_t>& generation)>
            answer;
        // Drops whatever the answers kept from the previous source (may be empty).
        std::function<void()> forget;
    };

    // The hooks run on the worker's thread, which starts here: whatever they touch must exist
    // before and outlive this object.
    explicit latest_request_worker(hooks h) : hooks_(std::move(h))
    {
        thread_ = std::thread([this] { run(); });
    }
    // Cancels what is running and waits for the thread.
    ~latest_request_worker()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            overtake();
            stop_building_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    latest_request_worker(const latest_request_worker&) = delete;
    latest_request_worker& operator=(const latest_request_worker&) = delete;

    // Drops the index of the previous source and cancels whatever runs, including a build.
    void set_source(std::shared_ptr<Source> source)
    {
        std::lock_guard lock(mutex_);
        source_ = std::move(source);
        source_changed_ = true;
        pending_.reset();
        overtake();
        stop_building_ = true;
    }

    // Returns the number the request's answer will carry.
    std::uint64_t request(Request request)
    {
        std::uint64_t mine;
        {
            std::lock_guard lock(mutex_);
            mine = overtake();
            pending_ = std::move(request);
            pending_generation_ = mine;
        }
        wake_.notify_one();
        return mine;
    }

    // Builds the index ahead of the first request; does nothing once it is built.
    void prepare()
    {
        {
            std::lock_guard lock(mutex_);
            prepare_ = true;
        }
        wake_.notify_one();
    }

    void cancel()
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
        overtake();
    }

    std::uint64_t latest() const { return generation_.load(); }

    // True once the request being answered is overtaken, for an answer that watches a flag
    // rather than the generation; read by the answer on the worker's thread.
    const std::atomic<bool>& overtaken() const { return overtaken_; }

private:
    // Under the mutex: the next generation, which overtakes whatever is being answered.
    std::uint64_t overtake()
    {
        overtaken_ = true;
        return ++generation_;
    }

    void run()
    {
        std::shared_ptr<const Index> index;
        for (;;) {
            std::optional<Request> request;
            std::uint64_t mine = 0;
            std::shared_ptr<Source> source;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock,
                           [this] { return quit_ || pending_ || source_changed_ || prepare_; });
                if (quit_)
                    return;
                if (source_changed_) {
                    source_changed_ = false;
                    index.reset();
                    if (hooks_.forget)
                        hooks_.forget();
                    stop_building_ = false;
                }
                const bool build_only = prepare_ && !pending_;
                prepare_ = false;
                if (!pending_ && !build_only)
                    continue;
                if (pending_) {
                    request = std::move(*pending_);
                    pending_.reset();
                    mine = pending_generation_;
                    overtaken_ = false;
                }
                source = source_;
            }
            if (!source)
                continue;
            if (!index) {
                auto built = hooks_.build(std::move(source), &stop_building_);
                if (stop_building_.load())
                    continue; // another source came, or the worker is ending
                index = std::move(built);
            }
            if (!request)
                continue;
            hooks_.answer(index, std::move(*request), mine, generation_);
        }
    }

    hooks hooks_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stop_building_{false};
    std::atomic<bool> overtaken_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Source> source_;       // guarded by mutex_
    bool source_changed_ = false;          // guarded by mutex_
    std::optional<Request> pending_;       // guarded by mutex_
    std::uint64_t pending_generation_ = 0; // guarded by mutex_
    bool prepare_ = false;                 // guarded by mutex_
    bool quit_ = false;                    // guarded by mutex_

    std::thread thread_;
};
