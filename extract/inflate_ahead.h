// Compressed entries of a run inflated on worker threads ahead of the writer, handed out in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "parallel/ordered_results.h"

// Entries up to this size are inflated ahead; larger ones are opened by the writer itself when
// it reaches them, on the bounded-input windowed path, so that no worker holds one.
inline constexpr std::uint32_t inflate_ahead_entry_limit = 16u << 20;
// Inflated bytes finished ahead and not yet written, at most (a single entry may exceed it).
inline constexpr std::uint64_t inflate_ahead_bytes = 64ull << 20;

// Stored bytes are copied by the kernel and cost no decoding; very large entries would hold a
// worker's memory for long; unreadable ones fail on the writer's thread with its own message.
bool worth_inflating_ahead(const Archive& archive, const void* item);

// `jobs` worker threads (none for 0 or 1) run open_entry over the compressed entries of
// `files` (the run's files, in the order the writer reaches them) ahead of the writer. An entry
// that fails to open is left to the writer, whose own open_entry then throws exactly what the
// single-threaded run throws there. The plan holds one pointer per file, nothing more.
class inflate_ahead {
public:
    inflate_ahead(const Archive& archive, std::vector<const void*> files, unsigned jobs);
    inflate_ahead(const inflate_ahead&) = delete;
    inflate_ahead& operator=(const inflate_ahead&) = delete;
    // Stops the workers; waits for entries being inflated.
    ~inflate_ahead();

    // The content of `item`, the next file the writer reaches. Should the run reach an item
    // the plan did not foresee, it and every later one are opened on the caller's thread.
    std::shared_ptr<File> take(const void* item, const std::string& item_path);

private:
    const Archive& archive_;
    std::vector<const void*> files_;
    ordered_results<std::shared_ptr<File>> results_;
    bool off_plan_ = false;
};
