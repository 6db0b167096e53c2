// The breadth-first walk of an archive hierarchy that extraction and listing share.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"

class tree_visitor {
public:
    virtual ~tree_visitor() = default;

    // A directory taken from the queue, before its files. `path` is relative to the start of
    // the walk, UTF-8 components joined with '/' and ending in '/' ("" for the start itself);
    // `shown` is its stored archive path with '/' separators ("" for an entry point or root).
    virtual void directory(const void* item, const std::string& path, const std::wstring& shown,
                           const item_range& dirs, const item_range& files) = 0;
    // One file of the directory last announced; `path` and `shown` end with its name.
    virtual void file(const void* item, const std::string& path, const std::wstring& shown) = 0;
};

// Visits `start` (a directory, an entry point, or null for the archive root) and everything
// below it: all files of a directory before any of its sub-directories, sub-directories in the
// order they were queued. Names become path components through name_text. Throws
// std::runtime_error for a name that is not a single path component, a damaged list (or its
// marker as `start`), a hierarchy that loops, or one that lists far more items than the archive holds records.
void walk_tree(const Archive& archive, const void* start, tree_visitor& visitor);
