// Feeding a piecewise decoder from the archive file and draining it into a caller's space.
#include "archive/piecewise_decoder.h"

#include <algorithm>

// Moves packed bytes from the file through a decoder. decode_into asks the decoder whether it
// wants input, has packed_input read the next window, then takes output into the space left;
// decode_whole gives everything once and then only takes.
packed_input::packed_input(File& file, std::uint64_t offset, std::uint32_t packed_size,
                           unsigned char* window, std::uint32_t window_size)
    : file_(file), offset_(offset), packed_size_(packed_size), window_(window),
      window_size_(window_size)
{
}

bool packed_input::feed(piecewise_decoder& decoder)
{
    // The last window may be short: 10 packed bytes and a window of 4 make reads of 4, 4 and 2,
    // and then length 0 ends the input.
    const std::uint32_t length = std::min(window_size_, packed_size_ - fed_);
    if (length == 0 || !file_.read(offset_ + fed_, length, window_))
        return false;
    decoder.give(window_, length);
    fed_ += length;
    return true;
}

std::size_t decode_into(piecewise_decoder& decoder, packed_input& input, unsigned char* out,
                        std::size_t length)
{
    std::size_t made = 0;
    while (made < length && !decoder.complete() && !decoder.failed()) {
        if (decoder.wants_input() && !input.feed(decoder))
            break;
        made += decoder.take(out + made, length - made);
    }
    return made;
}

bool decode_whole(piecewise_decoder& decoder, const unsigned char* in, std::size_t in_length,
                  unsigned char* out, std::size_t out_length)
{
    decoder.give(in, in_length);
    std::size_t made = 0;
    // All input was given above, so a decoder that wants more can make no progress.
    while (!decoder.complete() && !decoder.failed() && !decoder.wants_input())
        made += decoder.take(out + made, out_length - made);
    return decoder.complete();
}
