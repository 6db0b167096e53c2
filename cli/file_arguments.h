// What extract and convert share about the files named on their command line and the
// destination they write to.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "archive/archive.h"

class search_index;

// An argument holding '*' or '?' is a pattern, matched as find matches.
bool is_pattern(const std::string& argument);

// Calls `add` with each file matching `pattern` and its archive path, in archive order; the
// index is made on first use and kept in `index` for the next pattern. Throws
// std::runtime_error "No file matches PATTERN" when none does.
void for_each_match(const Archive& archive, std::unique_ptr<search_index>& index,
                    const std::string& pattern,
                    const std::function<void(const void* item, const std::string& path)>& add);

// Creates the destination and its missing parents, as the user named it.
void ensure_directory(const std::string& destination);
