// Extracting a chosen set of files, each straight into one destination directory.
#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"
#include "extract/extract_directory.h"
#include "extract/extract_progress.h"
#include "extract/path_component.h"

struct chosen_file {
    const void* item;
    std::string archive_path; // UTF-8, '/' between components: what messages name
};

// The names the files get side by side in one directory: each file's name made safe, and
// where several files share a name (they come from different directories), the later ones get
// " (2)", " (3)"... before the extension, so that no file overwrites another of the same run.
// Where that would pass the limit of one name (255 bytes of UTF-8), the part before the
// extension is shortened, never inside a character. Under Windows' rules names that differ
// only in case are shared names too.
std::vector<std::wstring> side_by_side_names(const Archive& archive,
                                             const std::vector<chosen_file>& files,
                                             name_rules rules = native_name_rules);

// Writes every file as `destination`/NAME (NAME from side_by_side_names), each whole or not at
// all, over existing files as the extraction of a directory does. The destination must exist.
// Throws std::runtime_error at the first failure, naming the item it concerns, with what was
// written before it left in place; also when the archive changed on disk during the run.
// `jobs` as for extract_directory: compressed entries are inflated ahead on that many workers
// (0: one per core, 1: none), with the same results and reports as without them. A stop asked
// for by the progress ends the run before the next file (`stopped` in the counts). `existing`
// treats a name taken in the destination as extract_directory does.
extract_counts extract_files(const Archive& archive, const std::vector<chosen_file>& files,
                             std::string destination, extract_progress& progress,
                             unsigned jobs = 0, existing_files existing = existing_files::replace);
