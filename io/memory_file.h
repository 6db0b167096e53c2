// A File over bytes held in memory, for input that is not a disk file (fuzzers, tests).
#pragma once

#include <memory>
#include <vector>

#include "io/file.h"

std::shared_ptr<File> make_memory_file(std::vector<unsigned char> bytes);
