// One archive file's whole content in memory, for the commands that read chunk files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archive/archive.h"
#include "io/file.h"

// Chunk files larger than this are not read whole.
inline constexpr std::uint64_t max_chunk_file_size = std::uint64_t{1} << 30;

struct entry_bytes {
    shared_bytes keep; // holds the bytes
    std::span<const unsigned char> bytes;
};

// Throws std::runtime_error naming `item_path` when the content cannot be read or is larger
// than max_chunk_file_size.
entry_bytes read_entry_bytes(const Archive& archive, const void* item,
                             const std::string& item_path);
