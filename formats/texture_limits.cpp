/*
 * Both checks report only by throwing, and a normal return means the values passed. The first
 * judges signed sizes and a mip count by side length alone; the second also bounds the area, so a
 * size may pass one and fail the other.
 */
#include "formats/texture_limits.h"

#include <algorithm>
#include <bit>
#include <string>

#include "formats/format_error.h"

namespace formats {

void require_texture_dimensions(const std::string& what, std::int32_t width,
                                std::int32_t height, std::int32_t mips)
{
    if (width < 1 || height < 1 || width > std::int32_t(max_texture_side) ||
        height > std::int32_t(max_texture_side))
        throw format_error(what + " gives a size of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels, beyond the limit of " +
                           std::to_string(max_texture_side) + " a side");
    // The bit width of the longer side counts its halvings down to 1: 256 gives 9 levels, 5 gives
    // 3 (5, 2, 1).
    const int most_mips = std::bit_width(static_cast<std::uint32_t>(std::max(width, height)));
    if (mips < 1 || mips > most_mips)
        throw format_error(what + " gives " + std::to_string(mips) + " mips where a " +
                           std::to_string(width) + " x " + std::to_string(height) +
                           " texture has 1 to " + std::to_string(most_mips));
}

void require_picture_size(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        throw format_error("texture has no pixels");
    // The sides are tested first, which keeps the product from overflowing. 4096 x 4096 is exactly
    // the pixel limit and passes.
    if (width > max_texture_side || height > max_texture_side ||
        width * height > max_texture_pixels)
        throw picture_too_large("texture is too large to show: " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
}

} // namespace formats
