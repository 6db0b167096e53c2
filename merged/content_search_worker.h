// Searching the content of the shown archive's files (or of every archive of many shown as one)
// on a thread of its own, the newest request replacing any older one, with results taken as
// they come while later files are still being read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "merged/merged_search.h"
#include "search/content_scanner.h"
#include "search/latest_request_worker.h"
#include "search/search_index.h"

struct content_search_request {
    content_query query;
    std::string pattern; // the files whose names it selects, as Find selects them; empty: all
};

// The files of what is searched, indexed once per archive: the archive's own index, or the
// members' indexes of many archives as one. Only read once built; holds the archive.
class content_search_scope {
public:
    // When `cancel` becomes true the build stops early (and the scope is not to be used).
    content_search_scope(std::shared_ptr<const Archive> archive, const std::atomic<bool>* cancel);

    const Archive& archive() const { return *archive_; }
    // Many archives as one: the merged archive; null for one archive.
    const MergedArchive* merged() const { return merged_ ? &merged_->archive() : nullptr; }
    std::uint32_t member_count() const;
    const Archive& member_archive(std::uint32_t member) const;
    const search_index& member_index(std::uint32_t member) const;
    // The member's path relative to the folder; empty for one archive.
    std::string from(std::uint32_t member) const;
    // The file at `position` of the member's index as a handle of archive() (null when the
    // merged hierarchy leaves it out).
    const void* handle(std::uint32_t member, std::uint32_t position) const;
    // The directories of archive() from the entry point down to the file's own directory.
    std::vector<const void*> directory_chain(std::uint32_t member, std::uint32_t position) const;

private:
    std::shared_ptr<const Archive> archive_;
    std::unique_ptr<search_index> index_;                   // one archive
    std::unique_ptr<const merged_search_index> merged_;     // many as one
};

struct content_search_row {
    enum class kind : std::uint8_t { line, binary, unreadable };
    kind what = kind::line;
    std::uint32_t member = 0;   // 0 for one archive
    std::uint32_t position = 0; // in the member's index
    const void* file = nullptr; // the scope's handle(member, position)
    std::uint64_t line = 0;     // from 1, for a line
    // Entry point, directories and name joined with '/', UTF-8, as a row shows it (shown_text).
    std::string path;
    // A line: what a result row shows of it (content_excerpt); unreadable: the message, as a
    // row shows it.
    std::string text;
};

struct content_search_update {
    std::uint64_t generation = 0; // the request's number, as request() returned it
    std::shared_ptr<const content_search_scope> scope;
    std::vector<content_search_row> rows; // those that follow the previous update's
    // The counts as they stand:
    std::size_t files_done = 0;
    std::size_t files_total = 0;
    bool finished = false;
    // With the last update:
    std::uint64_t hits = 0;
    std::size_t matching_files = 0;
    std::size_t failures = 0;
    bool limited = false;     // stopped at row_limit rows
    std::string error; // why the search could not go on (then it ended there), as shown
};

class content_search_worker {
public:
    // Rows a search hands over at most; then it stops and says so.
    static constexpr std::size_t row_limit = 20000;

    // Called on the worker's thread when there is something to take and no call since the
    // last take(): it only arranges for take() to be called, on whatever thread shows it.
    using ready_function = std::function<void()>;

    // `jobs`: threads that read files, 0 for one per core.
    explicit content_search_worker(ready_function ready, unsigned jobs = 0);
    // Stops what runs and waits for the thread.
    ~content_search_worker();
    content_search_worker(const content_search_worker&) = delete;
    content_search_worker& operator=(const content_search_worker&) = delete;

    // The archive later requests search (null: none); stops whatever runs.
    void set_archive(std::shared_ptr<const Archive> archive);
    // Searches for `request` and returns the number its updates will carry.
    std::uint64_t request(content_search_request request);
    // Stops the running search; nothing more is handed over for it.
    void cancel();
    std::uint64_t latest() const { return worker_.latest(); }

    // What the latest request found since the last take, as one update; none when nothing new
    // waits. Never an overtaken request's: a newer request, a cancel or another archive drops
    // what its predecessor left. However slowly this is called, a row waits for nothing but it.
    std::optional<content_search_update> take();

private:
    class batcher;

    // On the search's thread: merges `change` into what waits, and calls `ready` when it must
    // (`urgent`: rows or the end, which go at once; counts alone now and then).
    void post(std::uint64_t mine, const std::function<void(content_search_update&)>& change,
              bool urgent);
    void answer(const std::shared_ptr<const content_search_scope>& scope,
                content_search_request request, std::uint64_t mine,
                const std::atomic<std::uint64_t>& generation);


    ready_function ready_;
    const unsigned jobs_;
    std::mutex inbox_mutex_;
    std::optional<content_search_update> inbox_; // guarded by inbox_mutex_
    bool signalled_ = false;                      // guarded by inbox_mutex_
    std::chrono::steady_clock::time_point last_signal_{}; // guarded by inbox_mutex_
    // Last: its thread, which delivers, ends before the members above go.
    latest_request_worker<const Archive, content_search_scope, content_search_request> worker_;
};
