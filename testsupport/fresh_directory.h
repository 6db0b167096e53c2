// A new, empty directory for a test to work in, on any platform.
#pragma once

#include <string>

namespace sga_test {

// Creates `base`/`prefix`NUMBER with a random number no other directory has, and returns its
// path; throws when none could be made.
std::string make_fresh_directory(const std::string& base, const std::string& prefix);

} // namespace sga_test
