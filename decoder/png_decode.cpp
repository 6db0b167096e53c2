// PNG through libpng's simplified reader, which keeps its error jumps to itself.
#include <png.h>

#include "decoder/decode_image.h"

namespace image_decode {

decoded_image decode_png(bytes_view bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw damaged_image();
    // Freed on every way out; png_image_free accepts an image already finished.
    struct release {
        png_image* png;
        ~release() { png_image_free(png); }
    } guard{&png};
    png.format = PNG_FORMAT_RGBA;
    decoded_image image = allocate_image(png.width, png.height);
    if (PNG_IMAGE_SIZE(png) != image.pixels.size())
        throw damaged_image();
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        throw damaged_image();
    return image;
}

} // namespace image_decode
