// Compressed content that inflates to far more than it takes: for tests of memory bounds and of
// searches that take a while.
#pragma once

#include <cstdint>

#include "testsupport/sga_writer.h"

namespace sga_test {

// A zlib stream of `length` zero bytes, made without holding them: a few hundred kilobytes
// that really inflate to hundreds of megabytes.
byte_buffer zeros_stream(std::uint64_t length);

// Files that take a search of their content a while: first.txt ("needle at the start"), then
// `count` entries of 256 MiB of zeros (too large to hold, so read a window at a time), each
// followed by after<N>.txt ("needle again"), then last.txt ("needle at the end").
DirSpec slow_search_tree(int count);

} // namespace sga_test
