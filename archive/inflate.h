// Inflating a zlib- or gzip-wrapped stream into a buffer of known size.
#pragma once

#include <cstddef>

// True when the stream gives at least out_length bytes; only the first out_length are taken
// and nothing after them is examined. A raw deflate stream without a wrapper fails.
bool inflate_exactly(const unsigned char* in, std::size_t in_length, unsigned char* out,
                     std::size_t out_length);
