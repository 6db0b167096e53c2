// zlib streaming inflate with automatic zlib/gzip header detection.
#include "archive/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

bool inflate_exactly(const unsigned char* in, std::size_t in_length, unsigned char* out,
                     std::size_t out_length)
{
    if (out_length == 0)
        return true;

    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return false;

    constexpr std::size_t max_step = std::numeric_limits<uInt>::max();
    zs.next_in = const_cast<Bytef*>(in);
    zs.next_out = out;
    std::size_t in_left = in_length;
    std::size_t out_left = out_length;
    bool complete = false;
    for (;;) {
        const uInt in_step = static_cast<uInt>(std::min(in_left, max_step));
        const uInt out_step = static_cast<uInt>(std::min(out_left, max_step));
        zs.avail_in = in_step;
        zs.avail_out = out_step;
        const int status = inflate(&zs, Z_NO_FLUSH);
        in_left -= in_step - zs.avail_in;
        out_left -= out_step - zs.avail_out;
        if (out_left == 0) {
            complete = true;
            break;
        }
        if (status != Z_OK)
            break; // the stream ended short, is damaged, or ran out of input
    }
    inflateEnd(&zs);
    return complete;
}
