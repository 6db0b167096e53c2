// Testing an archive: every file entry below a start, the hierarchy on the way, and for a whole
// version 2 archive the two header checksums. Shared by the command-line tool and the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "verify/entry_check.h"

struct finding {
    // Where, as the user names it: components joined with '/', starting at the start's own path
    // (an entry point's name for the whole archive); empty for the archive as a whole.
    std::string path;
    std::string problem;
    severity level;
};

struct test_progress {
    std::uint64_t files_done = 0;
    std::uint64_t files_total = 0;
    std::uint64_t bytes_done = 0; // content bytes of the files done
    std::uint64_t bytes_total = 0;
    const std::string* current = nullptr; // the path of the file just checked
};

struct test_options {
    unsigned jobs = 0; // 0: default_job_count()
    // Read by the workers; once true no more work starts and the report says it stopped.
    const std::atomic<bool>* cancel = nullptr;
    // On the calling thread, in archive order.
    std::function<void(const finding&)> found;
    std::function<void(const test_progress&)> progress;
};

struct test_report {
    // In archive order, but for CRC-32 mismatches met before the first file whose CRC-32
    // matches, which wait for it; the archive's own findings (its per-file CRC-32s unusable, its
    // checksums) last.
    std::vector<finding> findings;
    std::uint64_t files = 0;       // files tested
    std::uint64_t bytes = 0;       // their content bytes
    bool stopped = false;

    std::size_t damage_count() const;
    std::size_t warning_count() const;
    bool sound() const { return damage_count() == 0 && !stopped; }
};

// The test's buffers for entries checked whole, across all its workers: each of J workers
// takes whole only entries of up to test_buffer_budget / (2 J) bytes (it holds their packed
// bytes and their content both), at most 16 MiB and at least 256 KiB; larger entries stream
// through a 256 KiB window instead, plus for Brotli the stream's own window.
inline constexpr std::uint64_t test_buffer_budget = 128ull << 20;
std::size_t test_whole_limit(unsigned jobs);

// `start` is null (the whole archive: header checksums included), a directory, an entry point
// or a file; `start_path` is how the user names it ("" for the whole archive). Throws
// std::runtime_error when the archive changed on disk meanwhile, and passes on what `found` or
// `progress` throw.
test_report test_archive(const Archive& archive, const void* start, const std::string& start_path,
                         const test_options& options = {});

// "N files, X bytes tested: no problems found" or "...: K problems", with warnings counted
// apart; a stopped test says so. `grouped`: numbers as the window shows them ("30 000").
std::string summary_text(const test_report& report, bool grouped = false);
