// Searching every archive of a merged view on a thread of its own, the newest request winning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "merged/merged_search.h"
#include "search/latest_request_worker.h"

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
    std::uint64_t latest() const { return worker_.latest(); }

private:
    void answer(const std::shared_ptr<const merged_search_index>& index, std::wstring text,
                std::uint64_t mine, const std::atomic<std::uint64_t>& generation);

    deliver_function deliver_;
    // Last: its thread, which delivers, ends before deliver_ goes.
    latest_request_worker<const MergedArchive, merged_search_index> worker_;
};
