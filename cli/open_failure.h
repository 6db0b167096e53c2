// Why a path given as an archive could not be opened, in the tool's own words (never the
// system's, which follow the locale).
#pragma once

#include <string>

// `path` in UTF-8, after the mapped open failed: "no such file", "permission denied", "it is a
// directory", "it is empty", "it is not a regular file", or "it cannot be read".
std::string open_failure_reason(const std::string& path);
