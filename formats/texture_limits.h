// The largest pictures a texture may decode to: the same limits as every other image shown.
#pragma once

#include <cstdint>

#include "formats/format_error.h"

namespace formats {

inline constexpr std::uint32_t max_texture_side = 16384;
inline constexpr std::uint64_t max_texture_pixels = 16u << 20;

// A picture beyond the limits: the file may be sound, it is only too large to show.
class picture_too_large : public format_error {
public:
    using format_error::format_error;
};

// Throws format_error for a size of 0 and picture_too_large beyond either limit.
void require_picture_size(std::uint64_t width, std::uint64_t height);

} // namespace formats
