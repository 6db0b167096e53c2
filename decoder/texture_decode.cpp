// Chunk-file textures in the decoder process: the request is the mip wanted, then the file; the
// texture readers and block decoders run here, where their faults cannot reach the window.
#include "decoder/decode_image.h"

#include "formats/texture.h"
#include "formats/texture_limits.h"
#include "preview/image_header.h"

namespace image_decode {

static_assert(formats::max_texture_side == preview::max_image_side &&
                  formats::max_texture_pixels == preview::max_image_pixels,
              "textures are bounded as every other image is");

decoded_image decode_texture(bytes_view bytes)
{
    const auto mip = preview::read_le(bytes, 0, 4);
    if (!mip)
        throw damaged_image();
    try {
        formats::texture_picture picture = formats::decode_texture(bytes.subspan(4), *mip);
        decoded_image image;
        image.width = picture.width;
        image.height = picture.height;
        image.pixels = std::move(picture.rgba);
        return image;
    } catch (const formats::picture_too_large&) {
        throw image_too_large();
    } catch (const formats::format_error&) {
        throw damaged_image();
    }
}

} // namespace image_decode
