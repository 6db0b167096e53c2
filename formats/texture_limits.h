// The largest pictures a texture may decode to: the same limits as every other image shown.
#pragma once

#include <cstdint>
#include <string>

#include "formats/format_error.h"

namespace formats {

inline constexpr std::uint32_t max_texture_side = 16384;
inline constexpr std::uint64_t max_texture_pixels = 16u << 20;

// A picture beyond the limits: the file may be sound, it is only too large to show.
class picture_too_large : public format_error {
public:
    using format_error::format_error;
};

// Throws format_error, naming `what` ("texture manifest"), unless `width` and `height` are 1 to
// max_texture_side and `mips` is 1 to the number of levels down to 1 x 1 they have.
void require_texture_dimensions(const std::string& what, std::int32_t width,
                                std::int32_t height, std::int32_t mips);

// Throws format_error for a size of 0 and picture_too_large beyond either limit.
void require_picture_size(std::uint64_t width, std::uint64_t height);

} // namespace formats
