// Inflating a zlib- or gzip-wrapped stream into a buffer of known size.
#pragma once

#include <cstddef>

// True when the stream gives at least out_length bytes; only the first out_length are taken
// and nothing after them is examined. A raw deflate stream without a wrapper fails.
// Tries the fast decoder first and falls back to zlib's streaming inflate for anything it does
// not finish exactly, so results are zlib's for every input.
bool inflate_exactly(const unsigned char* in, std::size_t in_length, unsigned char* out,
                     std::size_t out_length);

// The same with zlib alone: the reference that the fast path must agree with.
bool inflate_exactly_with_zlib(const unsigned char* in, std::size_t in_length,
                               unsigned char* out, std::size_t out_length);

// zlib's streaming inflate fed piece by piece, for input too large to hold mapped at once.
// Feeding the pieces of a stream one after the other gives exactly inflate_exactly_with_zlib's
// result for the whole.
class zlib_inflater {
public:
    zlib_inflater(unsigned char* out, std::size_t out_length);
    zlib_inflater(const zlib_inflater&) = delete;
    zlib_inflater& operator=(const zlib_inflater&) = delete;
    ~zlib_inflater();

    // False once more input can change nothing: the output is full, or the stream ended or
    // failed.
    bool feed(const unsigned char* in, std::size_t in_length);
    // The output holds its out_length bytes.
    bool complete() const { return out_left_ == 0; }

private:
    struct state;
    state* state_;
    std::size_t out_left_;
    bool finished_ = false;
};
