// Decoding one encoded image to RGBA, as the decoder process does it: well-kept libraries for
// PNG, JPEG, GIF and TIFF, our own bounds-checked readers for BMP and TGA and, for chunk-file
// textures, the texture readers and block decoders of formats/. Every size is checked
// against the preview's limits as the decoder itself will use it, before pixels are allocated.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "preview/byte_cursor.h"

namespace image_decode {

using preview::bytes_view;

struct decoded_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> pixels; // width * height * 4 bytes of RGBA, rows top down
};

// The data is invalid or cut short.
class damaged_image : public std::runtime_error {
public:
    damaged_image() : std::runtime_error("damaged image") {}
};

// What would be decoded is larger than the preview allows.
class image_too_large : public std::runtime_error {
public:
    image_too_large() : std::runtime_error("image too large") {}
};

// `format` is one of the names preview::image_format_of gives, or "TEXTURE". Throws damaged_image,
// image_too_large, or std::invalid_argument for a format it does not know.
decoded_image decode_image(bytes_view bytes, std::string_view format);

// Whether the preview may decode an image of `width` x `height`, both nonzero.
bool within_limits(std::uint64_t width, std::uint64_t height);

// Throws unless `width` x `height` is a size the preview may decode (nonzero, within the side
// and pixel limits); returns an image of that size with its pixels allocated, all zero.
decoded_image allocate_image(std::uint64_t width, std::uint64_t height);

decoded_image decode_png(bytes_view bytes);
decoded_image decode_jpeg(bytes_view bytes);
decoded_image decode_gif(bytes_view bytes);
decoded_image decode_tiff(bytes_view bytes);
decoded_image decode_bmp(bytes_view bytes);
decoded_image decode_tga(bytes_view bytes);
// A u32 mip number (0 = largest), then a chunk-file texture of any kind.
decoded_image decode_texture(bytes_view bytes);

} // namespace image_decode
