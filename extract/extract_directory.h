// Extracting a directory or entry point with everything below it, breadth-first.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "extract/extract_progress.h"

struct extract_counts {
    std::uint64_t directories = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

// Recreates `item` (a directory, an entry point, or null for every entry point) under the
// directory `destination` (UTF-8; a trailing '/' is added when missing, a trailing '\' is
// taken as one). All files of a directory are written before any of its sub-directories is
// entered. `item_name_for_messages` (UTF-8) is what map failures name. Throws
// std::runtime_error at the first failure and leaves everything written before it in place:
// a directory or file that cannot be made, a name that is not a single path component, a
// damaged list, a hierarchy that loops or is too large to be a real one.
extract_counts extract_directory(const Archive& archive, const void* item, std::string destination,
                                 const std::string& item_name_for_messages,
                                 extract_progress& progress);
