// What every walk of an archive's hierarchy needs against damage: telling two handles of one
// directory apart from two directories, and a bound on how much a walk may visit.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "archive/archive.h"

// Two handles stand for the same directory when they list the same children: an entry point
// and its root directory do, and so does a directory record that appears under two parents.
struct directory_key {
    const void* first_directory;
    std::uint32_t directory_count;
    const void* first_file;
    std::uint32_t file_count;

    bool operator==(const directory_key&) const = default;
};

inline directory_key key_of(const Archive& archive, const void* item)
{
    const item_range dirs = archive.directories(item);
    const item_range files = archive.files(item);
    return {dirs.first, dirs.count, files.first, files.count};
}

// Without sharing, every record is visited once; a directory listed under several parents is
// visited each time, but a hierarchy that multiplies far beyond the archive's own records is
// damaged and would only fill the disk (or memory).
inline std::int64_t item_limit(const Archive& archive)
{
    const archive_info info = archive.info();
    const std::int64_t records = std::int64_t{info.entry_points} + info.directories + info.files;
    return std::min<std::int64_t>(records * 16 + 1024, INT_MAX / 2);
}
