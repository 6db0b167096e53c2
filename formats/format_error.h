// The one kind of failure the chunk-file readers report: a fixed text that says what is wrong
// with the file and where, for the caller to show as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace formats {

class format_error : public std::runtime_error {
public:
    explicit format_error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace formats
