// Inflating entries: libdeflate where it finishes a stream exactly, zlib's streaming inflate
// (automatic zlib/gzip header detection) for everything else.
#include "archive/inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "archive/fast_decompressor.h"

namespace {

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
    const fast_decompressor lent;
    libdeflate_decompressor* d = lent.get();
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
    zlib_pipe pipe(out_length);
    return decode_whole(pipe, in, in_length, out, out_length);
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

struct zlib_pipe::state {
    z_stream zs{};
};

zlib_pipe::zlib_pipe(std::uint64_t size) : state_(new state), size_(size)
{
    if (size == 0 || inflateInit2(&state_->zs, 15 + 32) != Z_OK)
        finished_ = true;
}

zlib_pipe::~zlib_pipe()
{
    if (state_->zs.state)
        inflateEnd(&state_->zs);
    delete state_;
}

void zlib_pipe::give(const unsigned char* in, std::size_t in_length)
{
    state_->zs.next_in = const_cast<Bytef*>(in);
    in_left_ = in_length;
}

std::size_t zlib_pipe::take(unsigned char* out, std::size_t out_length)
{
    constexpr std::size_t max_step = std::numeric_limits<uInt>::max();
    z_stream& zs = state_->zs;
    std::size_t made_here = 0;
    while (!finished_ && (in_left_ > 0 || output_pending_) && made_here < out_length) {
        const auto in_step = static_cast<uInt>(std::min(in_left_, max_step));
        const auto out_step = static_cast<uInt>(std::min<std::uint64_t>(
            {out_length - made_here, size_ - made_, max_step}));
        zs.avail_in = in_step;
        zs.next_out = out + made_here;
        zs.avail_out = out_step;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = out_step - zs.avail_out;
        in_left_ -= in_step - zs.avail_in;
        made_here += produced;
        made_ += produced;
        output_pending_ = zs.avail_out == 0;
        if (made_ == size_ || (status != Z_OK && status != Z_BUF_ERROR))
            finished_ = true; // full, ended short, or damaged
        else if (status == Z_BUF_ERROR && zs.avail_in > 0 && produced == 0)
            finished_ = true; // no progress with input and room: nothing more will come
        else if (status == Z_BUF_ERROR && produced == 0)
            output_pending_ = false; // nothing was held back after all
    }
    return made_here;
}