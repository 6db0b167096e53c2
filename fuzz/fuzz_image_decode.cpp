// Fuzz target: the decoders of the decoder process, called in this process. The first byte picks
// the format, the rest is the image. Either a refusal or an image within the limits whose pixel
// buffer matches its size; never a read or write outside a buffer.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "decoder/decode_image.h"
#include "fuzz/image_format_byte.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const preview::bytes_view bytes(data + 1, size - 1);
    try {
        const image_decode::decoded_image image =
            image_decode::decode_image(bytes, fuzz_image_format(data[0]));
        if (!image_decode::within_limits(image.width, image.height) ||
            image.pixels.size() != std::size_t{image.width} * image.height * 4)
            std::abort();
    } catch (const image_decode::damaged_image&) {
    } catch (const image_decode::image_too_large&) {
    }
    return 0;
}
