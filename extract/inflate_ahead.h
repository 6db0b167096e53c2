// Compressed entries of a run inflated on worker threads ahead of the writer, handed out in order.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "extract/output_directory.h"
#include "extract/write_entry.h"
#include "parallel/ordered_results.h"

// Entries up to this size are inflated ahead; larger ones are opened by the writer itself when
// it reaches them, on the bounded-input windowed path, so that no worker holds one.
inline constexpr std::uint32_t inflate_ahead_entry_limit = 16u << 20;
// Inflated bytes finished ahead and not yet written, at most (a single entry may exceed it),
// counted as the blocks that hold them.
inline constexpr std::uint64_t inflate_ahead_bytes = 64ull << 20;

// Entries started ahead of the writer and not yet taken, per worker. The writer stalls now and
// then for much longer than one entry takes a worker: while it streams a large entry, or waits
// for a worker inflating one of several megabytes; workers that may run well ahead keep busy
// meanwhile. Most entries ahead are files already written, whose blocks went back to the pool,
// so the bytes bound (inflate_ahead_bytes) is what bounds memory; each holds a descriptor, and
// the run as a whole stays at inflate_ahead_items_limit unless workers are more than a few each.
inline constexpr std::size_t inflate_ahead_items_per_job = 16;
inline constexpr std::size_t inflate_ahead_items_limit = 128;
std::size_t inflate_ahead_items(unsigned jobs);

// What a run's blocks for inflated and packed bytes come to with entries up to the limit: those
// inflated ahead, one packed stream per worker, and the writer's own entry and packed stream.
// The run's pool keeps idle blocks for reuse up to this much.
std::uint64_t run_buffer_limit(unsigned jobs);

// Stored bytes are copied by the kernel and cost no decoding; very large entries would hold a
// worker's memory for long; unreadable ones fail on the writer's thread with its own message.
bool worth_inflating_ahead(const Archive& archive, const void* item);

// The directory each planned file is written to, shared by the files of one directory: paths
// relative to the run's destination `root`, reached as the writer reaches them.
struct output_directories {
    std::vector<std::string> paths;
    std::vector<std::uint32_t> of_file; // an index into paths per file; empty when unknown
    std::string root;
};

// `jobs` worker threads (none for 0 or 1) run open_entry over the compressed entries of
// `files` (the run's files, in the order the writer reaches them) ahead of the writer, with
// memory from `buffers`, and write each into an unnamed file in its output directory when that
// exists already. An entry that fails to open is left to the writer, whose own open_entry then
// throws exactly what the single-threaded run throws there. The plan holds one pointer and one
// directory index per file, and one path per directory.
class inflate_ahead {
public:
    inflate_ahead(const Archive& archive, std::vector<const void*> files, unsigned jobs,
                  content_buffers& buffers, output_directories directories = {});
    inflate_ahead(const inflate_ahead&) = delete;
    inflate_ahead& operator=(const inflate_ahead&) = delete;
    // Stops the workers; waits for entries being inflated.
    ~inflate_ahead();

    // What was prepared for `item`, the next file the writer reaches; nothing when its entry is
    // one the writer opens itself. Should the run reach an item the plan did not foresee,
    // nothing is prepared for it or any later one.
    prepared_content take(const void* item);

    // Stops the workers and drops everything prepared, unnamed files with their disk space;
    // take() prepares nothing from then on.
    void abandon();

private:
    prepared_content prepare(std::size_t index);
    // The output directory of the directory index `index`, open; null when it is not there yet.
    std::shared_ptr<const output_directory> output_directory_of(std::uint32_t index);
    // The run's destination, open; null when it is not there yet.
    std::shared_ptr<const output_directory> root_directory();

    const Archive& archive_;
    std::vector<const void*> files_;
    content_buffers& buffers_;
    output_directories directories_;
    // The output directory workers wrote into last, open while they stay in it: the files of one
    // directory come one after another, and reaching the directory anew for each took as long
    // as writing a small file.
    std::mutex directory_mutex_;
    std::uint32_t open_index_ = 0;
    std::shared_ptr<const output_directory> open_directory_;
    std::shared_ptr<const output_directory> root_directory_; // once it exists
    std::optional<ordered_results<prepared_content>> results_; // empty once abandoned
    bool off_plan_ = false;
};

// Writes `item` to `output_path` with what `ahead` (may be null) prepared for it. Files written
// ahead hold disk space that the single-threaded run would not have used yet, so should the
// write fail, everything prepared is dropped and the entry is written once more as that run
// writes it: a failure that remains is exactly that run's.
// The file is `name` in `directory`, `output_path` in messages.
std::uint64_t write_planned_entry(const Archive& archive, inflate_ahead* ahead,
                                  content_buffers& buffers, const void* item,
                                  const output_directory& directory, const std::string& name,
                                  const std::string& output_path, const std::string& item_path);
