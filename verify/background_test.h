// An archive test on a thread of its own, for a window that must stay responsive: what it finds
// is handed over in batches, never more often than a display can use.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "verify/archive_test.h"

class background_test {
public:
    struct update {
        std::vector<finding> findings; // new since the last update, in archive order
        test_progress progress{};      // `current` is not set
        bool finished = false;
        std::optional<test_report> report; // set when finished without an error
        std::string error;                 // set when finished with one
    };

    // Starts at once. `post` runs on the test's thread: it must only hand the update on (for
    // example to the GUI thread's queue) and not touch a window itself. The last update has
    // `finished` set; none follows it, and none comes after the destructor has returned.
    background_test(std::shared_ptr<Archive> archive, const void* start, std::string start_path,
                    std::function<void(update)> post, unsigned jobs = 0,
                    std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    background_test(const background_test&) = delete;
    background_test& operator=(const background_test&) = delete;
    // Stops the test and waits for its thread.
    ~background_test();

    // The test ends soon after, its report marked as stopped.
    void stop() { cancel_ = true; }

private:
    void run(const void* start, std::string start_path, unsigned jobs,
             std::chrono::milliseconds interval);

    std::shared_ptr<Archive> archive_;
    std::function<void(update)> post_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};
