// Opening a disk file read-only as a memory mapping.
#pragma once

#include <memory>
#include <string>

#include "io/file.h"

// Empty when the path is not a readable, non-empty regular file. Never throws for I/O failures.
std::shared_ptr<File> open_mapped_file(const char* native_path);

// How an opened file keeps its way back to the disk.
enum class descriptor_use {
    held,     // one descriptor for the file's life: the file stays readable whatever its path
    on_demand // none between reads: each read that needs one opens the path again and refuses
              // a different file there; a folder of thousands of archives holds no descriptor
              // per archive (on Windows the handle is held all the same)
};

// The same, with the reason in `reason` when it gives nothing: the system's ("Too many open
// files", "Permission denied") or what is wrong with the file ("not a regular file", "the file
// is empty").
std::shared_ptr<File> open_mapped_file(const char* native_path, std::string& reason,
                                       descriptor_use use = descriptor_use::held);
