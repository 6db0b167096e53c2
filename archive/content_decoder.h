// The decoders of compressed entries behind one interface: zlib (with libdeflate's fast path)
// and Brotli, so that every reader of content streams both alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"

// Decoding with input and output both taken piece by piece, `size` bytes in all. However the
// pieces are cut, the bytes and the verdict are those of the whole stream at once. Only the
// first `size` bytes are taken; nothing after them is examined.
class content_pipe {
public:
    virtual ~content_pipe() = default;

    // The next piece of input, once wants_input() says the last one is used up.
    virtual void give(const unsigned char* in, std::size_t in_length) = 0;
    // Decodes into `out`, no further than `size` in all; returns the bytes made.
    virtual std::size_t take(unsigned char* out, std::size_t out_length) = 0;

    virtual bool wants_input() const = 0;
    // All `size` bytes are made.
    virtual bool complete() const = 0;
    // The stream ended or broke before its `size` bytes.
    virtual bool failed() const = 0;
};

// A Brotli pipe for entry_storage::brotli, a zlib one (zlib or gzip wrapper) for anything else.
std::unique_ptr<content_pipe> make_content_pipe(entry_storage storage, std::uint64_t size);

// True when the stream gives at least out_length bytes, of which the first out_length are
// taken. zlib streams take the fast decoder first (inflate_exactly).
bool decode_exactly(entry_storage storage, const unsigned char* in, std::size_t in_length,
                    unsigned char* out, std::size_t out_length);

// A pipe fed piece by piece into one buffer, for input too large to hold at once.
class content_inflater {
public:
    content_inflater(entry_storage storage, unsigned char* out, std::size_t out_length);

    // False once more input can change nothing: the output is full, or the stream ended or
    // failed.
    bool feed(const unsigned char* in, std::size_t in_length);
    // The output holds its out_length bytes.
    bool complete() const { return pipe_->complete(); }

private:
    std::unique_ptr<content_pipe> pipe_;
    unsigned char* out_;
    std::size_t out_length_;
    std::size_t made_ = 0;
};

// What every reader says of an entry whose storage kind is not one it knows, naming the entry
// as the archive stores it.
std::string unknown_storage_message(range<const char*> stored_name, unsigned kind);
