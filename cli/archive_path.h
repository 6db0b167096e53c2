// Finding an archive item from a path typed on the command line.
#pragma once

#include <string>

#include "archive/archive.h"

struct found_item {
    const void* item; // null for the archive root
    bool is_file;
};

// `path` is the entry point's name, then directory names, then possibly a file name, joined
// with '/' (or '\'); empty for the root. Names compare as they are shown (name_text, UTF-8),
// ignoring ASCII case; a name spelt exactly as typed goes before one that differs in case.
// Throws std::runtime_error when nothing has that path.
found_item find_item(const Archive& archive, const std::string& path);

// `path` with its components joined by single '/', without leading or trailing separators.
std::string normalized_path(const std::string& path);

// The name an item is shown under, as UTF-8.
std::string shown_name(const Archive& archive, const void* item);
