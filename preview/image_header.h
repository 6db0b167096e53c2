// Recognising the image formats that the window decodes, and reading their size before any
// pixel is decoded, so that a hostile header cannot make the decoder allocate without bound.
#pragma once

#include <cstdint>
#include <optional>

#include "preview/byte_cursor.h"

namespace preview {

// Encoded images larger than this are not read for a preview.
inline constexpr std::uint32_t max_encoded_image_bytes = 64u << 20;
// Decoded images may be at most this wide or high, and hold at most this many pixels.
inline constexpr std::uint32_t max_image_side = 16384;
inline constexpr std::uint64_t max_image_pixels = 16u << 20;

struct image_size {
    std::uint32_t width;
    std::uint32_t height;
};

// "PNG", "JPEG", "GIF", "BMP", "TIFF" or "TGA" by the magic number; TGA, which has none, only
// when `tga_name` says so and its header is plausible. Null for anything else.
const char* image_format_of(bytes_view bytes, bool tga_name);

// The width and height that the header of an image of `format` declares; empty when the header
// is cut short or makes no sense.
std::optional<image_size> image_dimensions(bytes_view bytes, const char* format);

// Null when an image of `size` may be decoded, otherwise the message that says why not.
const char* image_size_refusal(image_size size);

} // namespace preview
