// Searching every archive of a merged view on a thread of its own, the newest request winning.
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
#include <vector>

#include "merged/merged_search.h"

struct merged_search_results {
    std::uint64_t generation; // the request's number, as request() returned it
    std::shared_ptr<const merged_search_index> index; // holds the archive too
    std::vector<merged_hit> hits;
    // Each hit's file in the merged view, found on the worker's thread (null: left out there).
    std::vector<const void*> handles;
};

// The members' indexes are built on the first request (or prepare) and kept; a request cancels
// the one being worked on.
class merged_search_worker {
public:
    // Called on the worker's thread; the receiver still compares the generation with the latest.
    using deliver_function = std::function<void(merged_search_results)>;

    explicit merged_search_worker(deliver_function deliver);
    // Cancels what is running and waits for the thread.
    ~merged_search_worker();
    merged_search_worker(const merged_search_worker&) = delete;
    merged_search_worker& operator=(const merged_search_worker&) = delete;

    // The archive later requests search (null: none); cancels whatever runs.
    void set_archive(std::shared_ptr<const MergedArchive> archive);
    std::uint64_t request(std::wstring text);
    void prepare();
    void cancel();
    std::uint64_t latest() const { return generation_.load(); }

private:
    void run();

    deliver_function deliver_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stop_building_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const MergedArchive> archive_; // guarded by mutex_
    bool archive_changed_ = false;                 // guarded by mutex_
    std::optional<std::wstring> pending_;          // guarded by mutex_
    std::uint64_t pending_generation_ = 0;         // guarded by mutex_
    bool prepare_ = false;                         // guarded by mutex_
    bool quit_ = false;                            // guarded by mutex_

    std::thread thread_;
};
