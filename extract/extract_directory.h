// Extracting a directory or entry point with everything below it, breadth-first.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "extract/existing_files.h"
#include "extract/extract_progress.h"

struct extract_counts {
    std::uint64_t directories = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t skipped = 0; // files not written: one of the name existed (existing_files::skip)
    std::uint64_t renamed = 0; // files written under a numbered name (existing_files::keep_both)
    bool stopped = false; // the progress asked for the run to end before its last item
};

// Recreates `item` (a directory, an entry point, or null for every entry point) under the
// directory `destination` (UTF-8; a '/' is added unless it ends in a separator). All files of a
// directory are written before any of its sub-directories is entered; each file is written
// whole or not at all (write_entry_to_file). Throws std::runtime_error at the first failure,
// naming the item it concerns, and leaves everything written before it in place: a directory or
// file that cannot be made, a name that is not a single path component, a damaged list or
// start item, a hierarchy that loops or is too large to be a real one, an archive that changed
// on disk while it was read (checked once more after the last item, so a run over tables that
// vanished never ends as a success).
//
// `jobs` threads inflate compressed entries ahead of the writer (0: one per core this process
// may use; 1: none, each entry is inflated as it is reached). Whatever the number, files are
// created in the same order, and progress, errors and the disk up to an error are the same.
// When progress.stop_requested() turns true the run ends before the next item and returns with
// `stopped` set; no partial file is left.
//
// `destination` is the user's: a symbolic link there is followed. Below it the run follows none:
// a link where the run would make or enter a directory stops it with an error naming the link,
// and nothing is written through it; a link where a file goes is replaced by the file. With
// `inside` (one name), the tree goes into that directory below `destination`, made like the
// tree's own directories.
//
// A file whose name exists already in its directory is treated by `existing` (see
// name_for_new_file): replaced, skipped (progress.skipped) or written under a numbered name.
// Each file keeps the modification time the archive gives it.
extract_counts extract_directory(const Archive& archive, const void* item, std::string destination,
                                 extract_progress& progress, unsigned jobs = 0,
                                 const std::string& inside = std::string(),
                                 existing_files existing = existing_files::replace);
