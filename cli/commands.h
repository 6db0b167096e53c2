// The sub-commands of tarnwick-cli. Each returns the exit status or throws std::runtime_error
// with the message the user sees.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "extract/existing_files.h"

class MergedArchive;

// `prefix` starts every line printed (a folder's archives are told apart by it).
int run_info(const Archive& archive, const std::string& prefix = std::string());
// With -l over a folder, each file's line names the archive it comes from.
int run_list(const Archive& archive, const std::string& path, bool long_format);
// `jobs`: threads that inflate (0: one per core); `existing`: what becomes of a file of the same
// name in the destination. Directories made for DEST are taken away again when the run fails
// before writing into them.
int run_extract(const Archive& archive, const std::string& path, const std::string& destination,
                unsigned jobs, existing_files existing = existing_files::replace);
// Several PATHs and patterns (text holding '*' or '?', matched as find matches): every matching
// or named file goes straight into DEST, side by side; every named directory into DEST/NAME/.
int run_extract(const Archive& archive, const std::vector<std::string>& arguments,
                const std::string& destination, unsigned jobs,
                existing_files existing = existing_files::replace);
// Prints the archive path of every file matching `pattern`; 1 when none does.
int run_find(const Archive& archive, const std::string& pattern);
// Over a folder: one line per occurrence, the path, a tab and the archive's relative path.
int run_find(const std::shared_ptr<const MergedArchive>& archive, const std::string& pattern);
int run_cat(const Archive& archive, const std::string& path, unsigned jobs);
struct grep_options {
    bool ignore_case = false; // -i
    bool paths_only = false;  // -l
    unsigned jobs = 0;
};
// The lines that hold `text` in every file, or in the files any of `patterns` selects (as find
// selects them), as PATH:LINE:TEXT; 1 when nothing matches. `prefix` starts every line printed.
int run_grep(const Archive& archive, const std::string& text,
             const std::vector<std::string>& patterns, const grep_options& options,
             const std::string& prefix = std::string());
// `archive_name` names the archive in problems that concern it as a whole; `prefix` starts
// every line printed.
int run_test(const Archive& archive, const std::string& archive_name, const std::string& path,
             unsigned jobs, const std::string& prefix = std::string());
// The chunk tree of one file, one line per chunk; 1 when the walk met damage (each reported).
int run_chunks(const Archive& archive, const std::string& path);
// Every texture (PNG), game data table (JSON) and string table (UTF-8 text) below the PATHs and
// patterns (everything without any) under DEST with its archive path and the new extension
// after the old; other files are skipped and counted. `names_path`: a name list for the older
// game data tables. 1 when any file could not be converted, each named with its reason.
int run_convert(const Archive& archive, const std::vector<std::string>& arguments,
                const std::string& destination, const std::optional<std::string>& names_path,
                unsigned jobs);
