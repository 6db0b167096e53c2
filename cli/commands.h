// The sub-commands of tarnwick-cli. Each returns the exit status or throws std::runtime_error
// with the message the user sees.
#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"

int run_info(const Archive& archive);
int run_list(const Archive& archive, const std::string& path, bool long_format);
// `jobs`: threads that inflate (0: one per core).
int run_extract(const Archive& archive, const std::string& path, const std::string& destination,
                unsigned jobs);
// Several PATHs and patterns (text holding '*' or '?', matched as find matches): every matching
// or named file goes straight into DEST, side by side; every named directory into DEST/NAME/.
int run_extract(const Archive& archive, const std::vector<std::string>& arguments,
                const std::string& destination, unsigned jobs);
// Prints the archive path of every file matching `pattern`; 1 when none does.
int run_find(const Archive& archive, const std::string& pattern);
int run_cat(const Archive& archive, const std::string& path, unsigned jobs);
// `archive_name` names the archive in problems that concern it as a whole.
int run_test(const Archive& archive, const std::string& archive_name, const std::string& path,
             unsigned jobs);
