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
