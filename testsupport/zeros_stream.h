// Compressed content that inflates to far more than it takes: for tests of memory bounds and of
// searches that take a while.
#pragma once

#include <cstdint>

#include "testsupport/sga_writer.h"

namespace sga_test {

// A zlib stream of `length` zero bytes, made without holding them: a few hundred kilobytes
// that really inflate to hundreds of megabytes.
byte_buffer zeros_stream(std::uint64_t length);

} // namespace sga_test
