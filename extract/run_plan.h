// What a run is about to do, from the archive's tables before it starts: how many files, how
// many bytes, and how many of the names are taken in the destination already.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"

struct run_plan {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;    // the files' content, as the run writes it
    std::uint64_t existing = 0; // files whose name is an existing file (existing_file) already
};

// What extract_directory(archive, item, destination, ..., inside) writes. With `look_on_disk`
// each file's name is looked up in its output directory, as the run reaches it (no link
// followed); otherwise `existing` stays 0. A hierarchy the run would stop in is planned up to
// the place where it stops.
run_plan plan_directory_run(const Archive& archive, const void* item,
                            const std::string& destination, const std::string& inside,
                            bool look_on_disk);
