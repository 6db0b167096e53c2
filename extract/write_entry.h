// Writing one archive file's content to a disk file, chunk by chunk.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"

// The most bytes of an entry mapped and written in one step.
inline constexpr std::uint32_t extract_chunk_size = 1048576;

// Throws what the writers below throw, before they create anything, for an item whose
// content cannot be read at all: not a file, or encrypted. Callers that prepare a destination
// ask first, so that nothing is made for such an item.
void require_file_content(const Archive& archive, const void* item,
                          const std::string& item_name_for_messages);

// Creates or truncates `output_path` and writes the content of the file `item` into it.
// `item_name_for_messages` (UTF-8) names the extraction in the "Could not map" message.
// Returns the number of bytes written. Throws std::runtime_error on the first failure; what
// was written before it stays on disk.
std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path,
                                  const std::string& item_name_for_messages);

// The same into an open descriptor (standard output, say), named `output_name` in messages.
std::uint64_t write_entry_to_descriptor(const Archive& archive, const void* item, int out,
                                        const std::string& output_name,
                                        const std::string& item_name_for_messages);
