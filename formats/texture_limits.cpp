#include "formats/texture_limits.h"

#include <string>

#include "formats/format_error.h"

namespace formats {

void require_picture_size(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        throw format_error("texture has no pixels");
    if (width > max_texture_side || height > max_texture_side ||
        width * height > max_texture_pixels)
        throw picture_too_large("texture is too large to show: " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
}

} // namespace formats
