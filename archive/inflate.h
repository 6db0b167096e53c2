// Inflating a zlib- or gzip-wrapped stream into a buffer of known size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/piecewise_decoder.h"

// A deflate stream makes at most 258 bytes for every 2 bits it holds (a length code and a
// distance code of one bit each), so a stream of n packed bytes never inflates to more than
// this many times n: a larger claimed size is not the stream's.
inline constexpr std::uint64_t deflate_max_expansion = 1032;

// True when the stream gives at least out_length bytes; only the first out_length are taken
// and nothing after them is examined. A raw deflate stream without a wrapper fails.
// Tries the fast decoder first and falls back to zlib's streaming inflate for anything it does
// not finish exactly, so results are zlib's for every input.
bool inflate_exactly(const unsigned char* in, std::size_t in_length, unsigned char* out,
                     std::size_t out_length);

// The same with zlib alone: the reference that the fast path must agree with.
bool inflate_exactly_with_zlib(const unsigned char* in, std::size_t in_length,
                               unsigned char* out, std::size_t out_length);

// zlib's streaming inflate with input and output both taken piece by piece, for content too
// large to hold at once: `size` bytes in all. However the pieces are cut, the bytes and the
// verdict are those of the whole stream at once (inflate_exactly_with_zlib is built on it).
class zlib_pipe final : public piecewise_decoder {
public:
    explicit zlib_pipe(std::uint64_t size);
    zlib_pipe(const zlib_pipe&) = delete;
    zlib_pipe& operator=(const zlib_pipe&) = delete;
    ~zlib_pipe() override;

    // The next piece of input, once wants_input() says the last one is used up.
    void give(const unsigned char* in, std::size_t in_length) override;
    // Inflates into `out`, no further than `size` in all; returns the bytes made.
    std::size_t take(unsigned char* out, std::size_t out_length) override;

    bool wants_input() const override { return !finished_ && in_left_ == 0 && !output_pending_; }
    // All `size` bytes are made.
    bool complete() const override { return made_ == size_; }
    // The stream ended or broke before its `size` bytes.
    bool failed() const override { return finished_ && !complete(); }

private:
    struct state;
    state* state_;
    std::uint64_t size_;
    std::uint64_t made_ = 0;
    std::size_t in_left_ = 0;
    bool output_pending_ = false; // the last call filled the output: zlib may hold more
    bool finished_ = false;
};
