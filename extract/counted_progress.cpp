// Counters written by the run, read by whoever shows it.
#include "extract/counted_progress.h"

void counted_progress::status(const std::wstring& text)
{
    const std::lock_guard lock(current_mutex_);
    current_ = text;
}

void counted_progress::written(std::uint64_t bytes)
{
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    files_.fetch_add(1, std::memory_order_relaxed);
}

// A skipped file advances both totals too, so the display's share can still reach the planned end.
void counted_progress::skipped(std::uint64_t bytes) { written(bytes); }

counted_progress::snapshot counted_progress::read() const
{
    snapshot now;
    // The fields are read separately, not as one consistent set: a file finishing meanwhile may
    // show in bytes but not in files.
    now.files = files_.load(std::memory_order_relaxed);
    now.bytes = bytes_.load(std::memory_order_relaxed);
    const std::lock_guard lock(current_mutex_);
    now.current = current_;
    return now;
}
