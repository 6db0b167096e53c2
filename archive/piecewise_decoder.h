// Decoding an entry's packed bytes a piece at a time: the bounded-memory road that every
// compressed format takes when its content is too large, or its claimed size too doubtful, to
// be given memory in one block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/file.h"

// A decoder fed its input and drained of its output in pieces of any size. However the pieces
// are cut, the bytes and the verdict are those of the whole stream at once. A format gives its
// decoder this interface, and the growing and streaming paths serve it unchanged.
class piecewise_decoder {
public:
    virtual ~piecewise_decoder() = default;

    // The next piece of input, once wants_input() says the last one is used up.
    virtual void give(const unsigned char* in, std::size_t in_length) = 0;
    // Decodes into `out`, never past the content's size in all; returns the bytes made.
    virtual std::size_t take(unsigned char* out, std::size_t out_length) = 0;

    virtual bool wants_input() const = 0;
    // All of the content's bytes are made.
    virtual bool complete() const = 0;
    // The stream ended or broke before the content's size.
    virtual bool failed() const = 0;
};

// An entry's packed bytes read from the archive file a window at a time into `window`
// (`window_size` bytes, which the caller owns): never more of them in memory than that.
class packed_input {
public:
    packed_input(File& file, std::uint64_t offset, std::uint32_t packed_size,
                 unsigned char* window, std::uint32_t window_size);

    // Hands `decoder` the next window; false once every byte was given or the file refused one.
    bool feed(piecewise_decoder& decoder);

private:
    File& file_;
    std::uint64_t offset_;
    std::uint32_t packed_size_;
    std::uint32_t fed_ = 0;
    unsigned char* window_;
    std::uint32_t window_size_;
};

// Decodes into out[0, length), feeding input as the decoder asks for it, until that space is
// full, the content is complete, or no more can come (the stream broke or the input ran out).
// Returns the bytes made; fewer than `length` with the content incomplete means no more ever
// will be.
std::size_t decode_into(piecewise_decoder& decoder, packed_input& input, unsigned char* out,
                        std::size_t length);

// Gives `decoder` all of `in` at once and decodes into out[0, out_length); true when the
// content is complete. The same bytes and verdict as feeding `in` in pieces.
bool decode_whole(piecewise_decoder& decoder, const unsigned char* in, std::size_t in_length,
                  unsigned char* out, std::size_t out_length);
