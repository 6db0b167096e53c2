// Searching on a thread of its own, the newest request replacing any older one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "search/latest_request_worker.h"
#include "search/search_index.h"
#include "search/search_match.h"

struct search_results {
    std::uint64_t generation; // the request's number, as request() returned it
    std::wstring text;
    // Holds the archive too, so the results stay readable whatever happens to the worker.
    std::shared_ptr<const search_index> index;
    std::vector<std::uint32_t> hits;
};

// One thread that builds the archive's index on the first request and then answers requests.
// A request cancels the one being worked on (it is abandoned within a few thousand names);
// a text that extends the previous one filters the previous results instead of the whole index.
class search_worker {
public:
    // Called on the worker's thread with each request's results that was not overtaken by a
    // newer one; whoever receives them must still compare the generation with the latest.
    using deliver_function = std::function<void(search_results)>;

    explicit search_worker(deliver_function deliver);
    // Cancels what is running and waits for the thread.
    ~search_worker();
    search_worker(const search_worker&) = delete;
    search_worker& operator=(const search_worker&) = delete;

    // The archive that later requests search; drops the index of the previous one and cancels
    // whatever runs, including an index being built.
    void set_archive(std::shared_ptr<Archive> archive);
    // Searches for `text` and returns the number its results will carry.
    std::uint64_t request(std::wstring text);
    // Builds the index now, ahead of the first request, so that the first key press does not
    // wait for it; does nothing once it is built.
    void prepare();
    // Abandons the running request; nothing more is delivered for it.
    void cancel();

    std::uint64_t latest() const { return worker_.latest(); }

private:
    void answer(const std::shared_ptr<const search_index>& index, std::wstring text,
                std::uint64_t mine, const std::atomic<std::uint64_t>& generation);

    deliver_function deliver_;
    // The previous answer, which a refining query narrows; only the worker's thread uses them.
    std::optional<search_query> last_query_;
    std::vector<std::uint32_t> last_hits_;
    // Last: its thread, which uses the members above, ends before they go.
    latest_request_worker<Archive, search_index> worker_;
};
