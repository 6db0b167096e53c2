// A one-line progress bar on a terminal for extraction runs.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "extract/extract_progress.h"

// The setters only store; written(), yield() and the destructor draw. The stream is borrowed and
// must outlive this object.
class terminal_progress final : public extract_progress {
public:
    explicit terminal_progress(std::FILE* out);
    ~terminal_progress() override;

    void range(int total) override { total_ = total; }
    void value(int done) override { done_ = done; }
    void status(const std::wstring& text) override;
    void yield() override;
    void written(std::uint64_t bytes) override;

private:
    void draw(bool force);

    std::FILE* out_;
    // One rather than zero, so that the bar starts empty instead of full before range() is called.
    int total_ = 1;
    int done_ = 0;
    std::uint64_t bytes_ = 0;
    // Already escaped for the terminal by status().
    std::string current_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point drawn_{};
    bool drew_ = false;
};
