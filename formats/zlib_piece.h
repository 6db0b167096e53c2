// Inflating one complete zlib stream into exactly the size its container declares.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace formats {

// Appends the inflated bytes of `stream` to `out`. Throws format_error, naming `what`, when the
// stream is damaged, ends early, or would inflate past `size`; never allocates beyond `size`.
void inflate_exactly(std::span<const unsigned char> stream, std::size_t size,
                     std::vector<unsigned char>& out, const std::string& what);

} // namespace formats
