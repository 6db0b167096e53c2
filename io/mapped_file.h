// Opening a disk file read-only as a memory mapping.
#pragma once

#include <memory>

#include "io/file.h"

// Empty when the path is not a readable, non-empty regular file. Never throws for I/O failures.
std::shared_ptr<File> open_mapped_file(const char* native_path);
