// Fuzz target: the decoding path as the window runs it, through the client, the socket and the
// real tarnwick-decode process. The first byte picks the format, the rest is the image. The
// answer must agree with the same decoders called in this process: the same pixels when they
// decode, a damaged image when they find damage, a failure when they refuse.
#include <cstdint>
#include <cstdlib>

#include "decoder/decode_image.h"
#include "fuzz/image_format_byte.h"
#include "preview/image_decoder_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const preview::bytes_view bytes(data + 1, size - 1);
    const char* format = fuzz_image_format(data[0]);
    const preview::decode_result through_child =
        preview::decode_in_process(TARNWICK_DECODER, bytes, format);

    preview::decode_outcome expected = preview::decode_outcome::failed;
    image_decode::decoded_image here;
    try {
        here = image_decode::decode_image(bytes, format);
        expected = preview::decode_outcome::decoded;
    } catch (const image_decode::damaged_image&) {
        expected = preview::decode_outcome::damaged;
    } catch (const image_decode::image_too_large&) {
    }
    if (through_child.outcome != expected)
        std::abort();
    if (expected == preview::decode_outcome::decoded &&
        (through_child.image.width != here.width || through_child.image.height != here.height ||
         through_child.image.pixels != here.pixels))
        std::abort();
    return 0;
}
