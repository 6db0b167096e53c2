// A run's progress kept in counters, for a display on another thread than the run's to read
// whenever it repaints.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "extract/extract_progress.h"

class counted_progress final : public extract_progress {
public:
    struct snapshot {
        std::uint64_t files = 0;   // files done: written or skipped
        std::uint64_t bytes = 0;   // their content's bytes
        std::wstring current;      // the item being worked on
    };

    void range(int) override {}
    void value(int) override {}
    void status(const std::wstring& text) override;
    void yield() override {}
    void written(std::uint64_t bytes) override;
    void skipped(std::uint64_t bytes) override;
    bool stop_requested() override { return stop_.load(std::memory_order_relaxed); }

    // From any thread: the run ends after the file being written.
    void request_stop() { stop_.store(true, std::memory_order_relaxed); }
    // From any thread: where the run is now.
    snapshot read() const;

private:
    std::atomic<std::uint64_t> files_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex current_mutex_;
    std::wstring current_;
};
