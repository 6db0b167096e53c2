// The largest pictures a texture may decode to: the same limits as every other image shown.
#pragma once

#include <cstdint>

namespace formats {

inline constexpr std::uint32_t max_texture_side = 16384;
inline constexpr std::uint64_t max_texture_pixels = 16u << 20;

// Throws format_error unless `width` x `height` is nonzero and within both limits.
void require_picture_size(std::uint64_t width, std::uint64_t height);

} // namespace formats
