// The worker loop: take the latest task, run it with a stop token of its own.
#include "preview/latest_task_runner.h"

namespace preview {

// Runs tasks one at a time on a single worker thread, with one pending slot that a newer post
// overwrites. Posting, cancelling and closing change the shared state under the mutex and request
// a stop on the current stop source. The worker takes the slot together with the latest generation
// and installs a fresh stop source, so that an earlier stop does not reach the new task.
latest_task_runner::latest_task_runner() : m_worker([this] { run(); }) {}

latest_task_runner::~latest_task_runner()
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.reset();
        m_closing = true;
        m_current.request_stop();
    }
    m_wake.notify_one();
    m_worker.join();
}

std::uint64_t latest_task_runner::post(task work)
{
    std::uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_pending = std::move(work);
        m_current.request_stop();
    }
    m_wake.notify_one();
    return generation;
}

std::uint64_t latest_task_runner::cancel()
{
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_current.request_stop();
    return ++m_generation;
}

std::uint64_t latest_task_runner::latest() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void latest_task_runner::run()
{
    for (;;) {
        task work;
        std::uint64_t generation;
        std::stop_token token;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || m_pending.has_value(); });
            if (m_closing)
                return;
            work = std::move(*m_pending);
            m_pending.reset();
            generation = m_generation;
            m_current = std::stop_source();
            token = m_current.get_token();
        }
        // Run without the mutex, so that post, cancel and the destructor can request a stop
        // meanwhile.
        work(token, generation);
    }
}

} // namespace preview
