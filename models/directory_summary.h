// What the status bar says of a directory: counts of its files and sub-directories, their sizes.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"

struct directory_summary {
    std::uint32_t files = 0;
    std::uint32_t directories = 0;
    std::uint64_t size = 0;
    std::uint64_t packed_size = 0;
};

// The files and sub-directories directly below `directory`; a file without a readable size
// adds nothing to the totals.
directory_summary summarize_directory(const Archive& archive, const void* directory);

// Everything below `directory`, however deep: its files' sizes added up. A directory listed
// under several parents counts once (so a loop ends), a hierarchy that lists far more than the
// archive holds only as far as an extraction would go; damaged lists add nothing.
struct subtree_totals {
    std::uint64_t files = 0;
    std::uint64_t size = 0;
    std::uint64_t packed_size = 0;
};
subtree_totals total_below(const Archive& archive, const void* directory);

// "3 files, 1 sub-directory: 1.2 KB (1 234 bytes), 900 bytes packed".
std::string format_directory_summary(const directory_summary& summary);
