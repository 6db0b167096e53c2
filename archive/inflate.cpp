// Inflating entries: libdeflate where it finishes a stream exactly, zlib's streaming inflate
// (automatic zlib/gzip header detection) for everything else.
#include "archive/inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct decompressor_deleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* fast_decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, decompressor_deleter> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

enum class wrapper { none, zlib, gzip };

// Decided as zlib's automatic detection decides: the gzip magic first, else a zlib header.
wrapper wrapper_of(const unsigned char* in, std::size_t in_length)
{
    if (in_length < 2)
        return wrapper::none;
    if (in[0] == 0x1F && in[1] == 0x8B) {
        // libdeflate skips a header CRC without checking it, zlib checks it: leave those to zlib.
        constexpr unsigned char header_crc_flag = 0x02;
        if (in_length < 4 || (in[3] & header_crc_flag))
            return wrapper::none;
        return wrapper::gzip;
    }
    if ((in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0)
        return wrapper::zlib;
    return wrapper::none;
}

bool inflate_fast(const unsigned char* in, std::size_t in_length, unsigned char* out,
                  std::size_t out_length)
{
    const wrapper kind = wrapper_of(in, in_length);
    if (kind == wrapper::none)
        return false;
    libdeflate_decompressor* d = fast_decompressor();
    if (!d)
        return false;
    std::size_t used_in = 0;
    std::size_t produced = 0;
    const libdeflate_result result =
        kind == wrapper::zlib
            ? libdeflate_zlib_decompress_ex(d, in, in_length, out, out_length, &used_in, &produced)
            : libdeflate_gzip_decompress_ex(d, in, in_length, out, out_length, &used_in, &produced);
    return result == LIBDEFLATE_SUCCESS && produced == out_length;
}

} // namespace

bool inflate_exactly_with_zlib(const unsigned char* in, std::size_t in_length,
                               unsigned char* out, std::size_t out_length)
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

bool inflate_exactly(const unsigned char* in, std::size_t in_length, unsigned char* out,
                     std::size_t out_length)
{
    if (out_length == 0)
        return true;
    // A failed fast attempt may have written into `out`; zlib then writes it all again.
    return inflate_fast(in, in_length, out, out_length) ||
           inflate_exactly_with_zlib(in, in_length, out, out_length);
}
