// Searching the content of many files of an archive for a text, on every core, with results
// handed over in archive order as soon as every file before them is done.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "search/content_scanner.h"

// One file to search and its path as the user names it (for messages).
struct content_target {
    const void* item;
    std::string path;
};

// A line of a text file that holds the text, or a binary file whose bytes hold it.
struct content_hit {
    std::size_t file = 0;   // index into the targets
    bool binary = false;
    std::uint64_t line = 0; // from 1; 0 for a binary file
    std::string text;       // the line as the preview shows it, UTF-8; empty for a binary file
};

struct content_search_options {
    unsigned jobs = 0;      // 0: one per core this process may use
    // Read by every thread; once true no more work starts, and the report says it stopped.
    const std::atomic<bool>* cancel = nullptr;
    bool first_per_file = false; // one hit per file is enough (a list of paths)
    // On the calling thread, in the targets' order and each file's lines in order: a file's
    // hits come as soon as it and every file before it have been searched, so a caller that
    // shows them sees the first ones while later files are still being read.
    std::function<void(const content_hit&)> found;
    // A file whose content cannot be read, with the message that says why; the search goes on.
    std::function<void(std::size_t file, const std::string& message)> failed;
    // After each file, on the calling thread: how many files are done.
    std::function<void(std::size_t files_done)> progress;
};

struct content_search_report {
    std::size_t files = 0;          // files searched to the end (or to their first hit)
    std::size_t matching_files = 0; // files with at least one hit
    std::uint64_t hits = 0;
    std::size_t failures = 0;       // files that could not be read
    bool stopped = false;
};

// Memory stays within what an extraction with as many jobs uses: workers inflate and search
// entries of up to 16 MiB ahead of the calling thread, one at a time each; larger ones are read
// by the calling thread when it reaches them, whole or a window at a time as extraction's
// writer reads them. Results waiting to be handed over are bounded in count (32 per job), and a
// file's hits in bytes (128 KiB): past that, the calling thread searches the file once more
// itself and hands each hit over as it is found. Throws
// std::runtime_error when the archive changed on disk meanwhile, and passes on what the
// callbacks throw.
content_search_report search_contents(const Archive& archive,
                                      const std::vector<content_target>& targets,
                                      const content_query& query,
                                      const content_search_options& options);
