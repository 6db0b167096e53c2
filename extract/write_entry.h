// Writing one archive file's content to a disk file or a descriptor, chunk by chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "extract/output_directory.h"
#include "extract/unnamed_file.h"

// The most bytes of an entry mapped and written in one step.
inline constexpr std::uint32_t extract_chunk_size = 1048576;

// `item_path` (UTF-8) is always the item's own path inside the archive: every failure names it
// or the output file.

// Throws what the writers below throw, before they create anything, for an item whose
// content cannot be read at all: not a file, or encrypted. Callers that prepare a destination
// ask first, so that nothing is made for such an item.
void require_file_content(const Archive& archive, const void* item, const std::string& item_path);

// The content of the file `item`; throws std::runtime_error naming `item_path` when the item has
// none, cannot be inflated, or the archive changed on disk while it was read. Safe to call on
// another thread than the one that writes the content. Inflated content takes its memory from
// `buffers` when given.
std::shared_ptr<File> open_entry(const Archive& archive, const void* item,
                                 const std::string& item_path, content_buffers* buffers = nullptr);

// Writes `content` (from open_entry) to `output_path` as staged_file does: complete or not at
// all, never over the archive itself. Returns the number of bytes written; throws
// std::runtime_error at the first failure, with whatever was at `output_path` left untouched.
std::uint64_t write_content_to_file(const Archive& archive, File& content,
                                    const std::string& output_path, const std::string& item_path);

// open_entry and write_content_to_file in one, with the destination checked before anything of
// the entry is read. A large compressed entry is streamed instead: inflated on a thread of its
// own a window at a time while the windows before are written.
std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path, const std::string& item_path);

// An entry made ready ahead of the writer: its inflated bytes, or, better, a file already
// written in the destination's directory that needs only its name. Neither when nothing was
// prepared.
struct prepared_content {
    std::shared_ptr<File> bytes;
    unnamed_file written;
};

// The same with what `prepare` made ready, asked for only once the destination is checked, so
// that failures come in the same order: a written file is linked into place; should that
// fail, or nothing be prepared, the entry is opened (or, when large, streamed) and written
// here.
std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const std::string& output_path, const std::string& item_path,
                                  const std::function<prepared_content()>& prepare,
                                  content_buffers* buffers);

// The same for `name` inside the open `directory`, named `output_path` in messages: what a run
// writes below its destination.
std::uint64_t write_entry_to_file(const Archive& archive, const void* item,
                                  const output_directory& directory, const std::string& name,
                                  const std::string& output_path, const std::string& item_path,
                                  const std::function<prepared_content()>& prepare,
                                  content_buffers* buffers);

// The content of `item` into an open descriptor (standard output, say), named `output_name` in
// messages; a large compressed entry streamed as above. What was written before a failure
// stays written.
std::uint64_t write_entry_to_descriptor(const Archive& archive, const void* item, int out,
                                        const std::string& output_name,
                                        const std::string& item_path);
