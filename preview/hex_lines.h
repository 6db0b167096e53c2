// The hex view's lines: offset, sixteen bytes in hex, the same bytes as ASCII.
#pragma once

#include <cstdint>
#include <string>

#include "preview/byte_cursor.h"

namespace preview {

inline constexpr std::size_t hex_bytes_per_line = 16;

// One line per sixteen bytes of `bytes`, each ending in '\n', numbered from `first_offset`:
// "00000010  48 65 6C 6C 6F 20 77 6F  72 6C 64 0A              Hello world."
// Bytes outside printable ASCII show as '.'.
std::string hex_lines(bytes_view bytes, std::uint64_t first_offset);

} // namespace preview
