// The decoders of compressed entries behind one interface: zlib (with libdeflate's fast path)
// and Brotli, so that every reader of content streams both alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "archive/piecewise_decoder.h"

// A Brotli pipe for entry_storage::brotli, a zlib one (zlib or gzip wrapper) for anything else.
// Every bounded-memory reader of content takes its decoder from here, making `size` bytes in all.
std::unique_ptr<piecewise_decoder> make_content_pipe(entry_storage storage, std::uint64_t size);

// True when the stream gives at least out_length bytes, of which the first out_length are
// taken. zlib streams take the fast decoder first (inflate_exactly).
bool decode_exactly(entry_storage storage, const unsigned char* in, std::size_t in_length,
                    unsigned char* out, std::size_t out_length);

// What every reader says of an entry whose storage kind is not one it knows, naming the entry
// as the archive stores it.
std::string unknown_storage_message(range<const char*> stored_name, unsigned kind);
