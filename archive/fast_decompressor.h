// libdeflate's decompressors, lent to whichever thread inflates and given back afterwards.
#pragma once

struct libdeflate_decompressor;

// A decompressor for this object's life: one kept from an earlier use, or a new one. There are
// never more than the most inflations that ran at once, and all are freed when the program ends.
//
// They are lent rather than kept per thread: a thread-local object with a destructor is not safe
// everywhere this program runs (with emulated thread-local storage, its storage can be freed at
// thread exit before its destructor runs, which then frees a pointer read from freed memory).
class fast_decompressor {
public:
    fast_decompressor();
    ~fast_decompressor();
    fast_decompressor(const fast_decompressor&) = delete;
    fast_decompressor& operator=(const fast_decompressor&) = delete;

    // Null when none could be made (no memory): inflate another way.
    libdeflate_decompressor* get() const { return decompressor_; }

private:
    libdeflate_decompressor* decompressor_;
};
