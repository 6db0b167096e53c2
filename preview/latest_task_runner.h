// One worker thread that runs only the latest of the tasks given to it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace preview {

// A task posted while another waits replaces it unrun; a task running when a newer one is posted
// sees its stop token requested and should end soon. Each task is given the generation number
// that post returned for it, so that whoever receives its result can drop all but the latest's.
class latest_task_runner {
public:
    using task = std::function<void(std::stop_token, std::uint64_t generation)>;

    latest_task_runner();
    // Asks the running task to stop and waits for it; a waiting task is dropped.
    ~latest_task_runner();
    latest_task_runner(const latest_task_runner&) = delete;
    latest_task_runner& operator=(const latest_task_runner&) = delete;

    std::uint64_t post(task work);
    // Drops a waiting task and asks the running one to stop, as a newer post would.
    std::uint64_t cancel();
    // The generation of the latest post or cancel.
    std::uint64_t latest() const;

private:
    void run();

    // The worker waits on a plain condition variable with a flag of its own: a wait that takes
    // a stop token registers a stop callback, and this toolchain's library on Windows can lose
    // the wake-up that the callback's removal waits for while the stopping thread runs it.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<task> m_pending;
    std::uint64_t m_generation = 0;
    bool m_closing = false;
    std::stop_source m_current;
    std::thread m_worker; // last: starts once everything above is ready
};

} // namespace preview
