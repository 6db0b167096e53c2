// The worker gathers findings and progress and posts them at most once per interval.
#include "verify/background_test.h"

#include <exception>

#include "verify/members_test.h"

// Runs an archive test on its own thread and turns its callbacks into batched updates for post_.
// run gathers findings and the latest progress in one pending update, sends it from the progress
// callback when the interval has passed, and ends with one update marked finished that carries the
// rest. The destructor sets the cancel flag before it joins, so it waits only for the test to wind
// down.
background_test::background_test(std::shared_ptr<Archive> archive, const void* start,
                                 std::string start_path, std::function<void(update)> post,
                                 unsigned jobs, std::chrono::milliseconds interval)
    : archive_(std::move(archive)), post_(std::move(post))
{
    thread_ = std::thread([this, start, path = std::move(start_path), jobs, interval]() mutable {
        run(start, std::move(path), jobs, interval);
    });
}

background_test::~background_test()
{
    stop();
    if (thread_.joinable())
        thread_.join();
}

void background_test::run(const void* start, std::string start_path, unsigned jobs,
                          std::chrono::milliseconds interval)
{
    update pending;
    test_progress latest;
    auto posted = std::chrono::steady_clock::now();
    // Swapping in a fresh update after the move keeps findings from being sent twice.
    const auto post_pending = [&] {
        post_(std::move(pending));
        pending = update{};
        posted = std::chrono::steady_clock::now();
    };

    test_options options;
    options.jobs = jobs;
    options.cancel = &cancel_;
    options.found = [&](const finding& f) { pending.findings.push_back(f); };
    options.progress = [&](const test_progress& p) {
        latest = p;
        // current points at a string the test owns, so it must not travel to another thread.
        latest.current = nullptr;
        pending.progress = latest;
        if (std::chrono::steady_clock::now() - posted >= interval)
            post_pending();
    };

    update last;
    try {
        // Many archives as one: each archive is tested on its own.
        const auto* members = dynamic_cast<const MergedArchive*>(archive_.get());
        test_report report = members ? test_members(*members, options)
                                     : test_archive(*archive_, start, start_path, options);
        // Findings went out with the updates already; the report keeps its own copy.
        last.progress = latest;
        last.progress.files_done = report.files;
        last.progress.bytes_done = report.bytes;
        last.report = std::move(report);
    } catch (const std::exception& error) {
        last.error = error.what();
    }
    // Findings made since the last post go out here, after an error too.
    last.findings = std::move(pending.findings);
    last.finished = true;
    post_(std::move(last));
}
