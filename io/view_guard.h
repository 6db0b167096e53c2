// Surviving another process truncating a mapped file: a fault inside a guarded view reads zeros and marks its file.
#pragma once

#include <atomic>
#include <cstddef>

// On Linux a read-only shared mapping of a file that another process truncates faults with
// SIGBUS on the next touch of a page past the new end. A guarded view answers such a fault with
// a page of zeros in place of the vanished one and sets the view's mark, so the reader goes on
// with bytes it must not trust and checks the mark before it reports anything as read.
//
// The handler is process-wide and installed once, on the first guard; it uses no lock and no
// allocation, so it serves any thread. A SIGBUS outside every guarded view goes to whatever
// handler was installed before (a sanitizer's, say) or ends the process as it would have.
//
// `mark` must outlive the guard. Guards are cheap to make and drop (no system call), but one is
// needed per live view: drop it before the view is unmapped.
class view_guard {
public:
    view_guard() = default;
    view_guard(const void* begin, std::size_t length, std::atomic<bool>* mark);
    view_guard(view_guard&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }
    view_guard& operator=(view_guard&& other) noexcept;
    view_guard(const view_guard&) = delete;
    view_guard& operator=(const view_guard&) = delete;
    ~view_guard() { release(); }

    void release() noexcept;

    struct slot;

private:
    slot* slot_ = nullptr;
};
