// DXT1, DXT3 and DXT5 surfaces decoded block by block by libsquish, edge blocks clipped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace formats {

enum class dxt_kind { dxt1, dxt3, dxt5 };

// RGBA rows top down; throws format_error when `blocks` is shorter than the surface.
std::vector<unsigned char> decode_dxt_surface(dxt_kind kind, std::span<const unsigned char> blocks,
                                              std::uint32_t width, std::uint32_t height);

} // namespace formats
