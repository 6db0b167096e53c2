// Choosing the decoder, and the one place where a decoded size meets the limits.
#include "decoder/decode_image.h"

#include "preview/image_decode_protocol.h"
#include "preview/image_header.h"

namespace image_decode {

bool within_limits(std::uint64_t width, std::uint64_t height)
{
    // The sides are tested first so that the product is only taken of bounded numbers: 2^32 x 2^32
    // would wrap to 0 in 64 bits and pass the pixel test alone.
    return width <= preview::max_image_side && height <= preview::max_image_side &&
           width * height <= preview::max_image_pixels;
}

decoded_image allocate_image(std::uint64_t width, std::uint64_t height)
{
    // Tested before the limits, which a zero side would pass with a product of 0.
    if (width == 0 || height == 0)
        throw damaged_image();
    if (!within_limits(width, height))
        throw image_too_large();
    decoded_image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // Zero bytes are transparent black, which decode_gif relies on wherever its frame draws
    // nothing.
    image.pixels.assign(static_cast<std::size_t>(width * height * 4), 0);
    return image;
}

decoded_image decode_image(bytes_view bytes, std::string_view format)
{
    if (format == "PNG")
        return decode_png(bytes);
    if (format == "JPEG")
        return decode_jpeg(bytes);
    if (format == "GIF")
        return decode_gif(bytes);
    if (format == "TIFF")
        return decode_tiff(bytes);
    if (format == "BMP")
        return decode_bmp(bytes);
    if (format == "TGA")
        return decode_tga(bytes);
    if (format == preview::texture_request_format)
        return decode_texture(bytes);
    // Names match exactly, so "png" ends here too, with an exception that is no
    // std::runtime_error, unlike those for bad images.
    throw std::invalid_argument("unknown image format");
}

} // namespace image_decode
