// An archive entry's content as a File: a window onto the archive, or an inflated copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "io/file.h"
#include "io/range.h"

class content_buffers;

// A window onto the archive for a stored entry, otherwise decoded at once with the decoder of
// `storage` (zlib or Brotli; entry_location::storage() says which); throws std::runtime_error
// with "Could not allocate memory for decompressed data" or "Could not fully decompress data".
// Memory for the inflated and packed bytes comes from `buffers` when given.
std::shared_ptr<File> open_entry_content(std::shared_ptr<File> archive_file,
                                         std::uint64_t absolute_offset,
                                         std::uint32_t packed_size, std::uint32_t size,
                                         entry_storage storage,
                                         content_buffers* buffers = nullptr);

// Large compressed entries, those whose packed bytes are too many to read at once, inflated on
// a thread of their own a window of 1 MiB at a time and handed to `write` in order on the
// caller's thread: the entry never lies in memory whole, and inflating overlaps writing. False
// for any other entry, which the caller opens as usual. Throws what open_entry_content throws,
// after the windows before the failure were handed on; whatever `write` throws ends it too.
bool stream_entry_content(const std::shared_ptr<File>& archive_file,
                          std::uint64_t absolute_offset, std::uint32_t packed_size,
                          std::uint32_t size, entry_storage storage,
                          const std::function<void(const unsigned char*, std::size_t)>& write);

// What every reader says of an entry whose content is encrypted: we hold no key, and its bytes
// must never pass for content. `stored_name` is the entry's name as the archive gives it.
std::string encrypted_content_message(range<const char*> stored_name);
