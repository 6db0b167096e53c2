// The sub-commands of tarnwick-cli. Each returns the exit status or throws std::runtime_error
// with the message the user sees.
#pragma once

#include <string>

#include "archive/archive.h"

int run_info(const Archive& archive);
int run_list(const Archive& archive, const std::string& path, bool long_format);
int run_extract(const Archive& archive, const std::string& path, const std::string& destination);
int run_cat(const Archive& archive, const std::string& path);
