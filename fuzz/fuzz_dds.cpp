// Fuzz target: the DDS header parser and decoder on arbitrary bytes. Either a message or an image
// whose every pixel was written; never a read outside the input.
#include <cstdint>
#include <cstdlib>

#include "preview/dds_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const preview::bytes_view bytes(data, size);
    try {
        const preview::dds_header header = preview::parse_dds_header(bytes);
        const preview::rgba_image image = preview::decode_dds(bytes, header);
        if (image.pixels.size() != std::size_t{image.width} * image.height * 4)
            std::abort();
    } catch (const preview::dds_error&) {
    }
    return 0;
}
