// PNG in memory through libpng's simplified writing interface.
#include "cli/png_file.h"

#include <png.h>

#include <stdexcept>
#include <string>

// Encodes a picture as PNG in memory with two libpng calls: the first, without a buffer, only asks
// for the size, and the second writes.
std::vector<unsigned char> png_of_rgba(std::uint32_t width, std::uint32_t height,
                                       const std::vector<unsigned char>& rgba)
{
    // libpng is not told the buffer's length, so it is checked here: 2 x 3 pixels need 24 bytes.
    // Widening first keeps the product out of 32 bits.
    if (rgba.size() != std::size_t{width} * height * 4)
        throw std::runtime_error("Could not write PNG: the picture is not width x height pixels");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("Could not write PNG: ") + image.message);
    std::vector<unsigned char> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("Could not write PNG: ") + image.message);
    // The second call leaves the bytes really written in size.
    png.resize(size);
    return png;
}
