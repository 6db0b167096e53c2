// The extraction run exactly as the extract dialog starts it, without a window.
#pragma once

#include <string>

#include "extract/extract_directory.h"

// Opens the archive at `archive_path` and extracts its first entry point into `destination`
// with silent progress and `jobs` inflating threads (0: one per core). Throws
// std::runtime_error when the archive cannot be opened or the run fails.
extract_counts extract_first_entry_point(const std::string& archive_path,
                                         const std::string& destination, unsigned jobs = 0);
