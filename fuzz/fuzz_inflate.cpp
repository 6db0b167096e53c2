// Fuzz target: the fast inflater, and zlib fed piece by piece, must give zlib's bytes, or zlib's
// failure, for any input.
// Arbitrary bytes rarely form a deflate stream, so most inputs are first compressed with a
// zlib or gzip wrapper and then damaged in a few places: valid, nearly valid and cut-short
// streams are where two decoders could disagree.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "archive/inflate.h"

namespace {

std::vector<unsigned char> compressed(const std::uint8_t* data, std::size_t size, bool gzip,
                                      int level)
{
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::vector<unsigned char> out(deflateBound(&zs, static_cast<uLong>(size)));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The piecewise inflater, fed and drained in small pieces of the given sizes, as the streamed
// extraction of a large entry uses it.
bool inflate_in_pieces(const unsigned char* in, std::size_t in_length, unsigned char* out,
                       std::size_t out_length, std::size_t in_piece, std::size_t out_piece)
{
    zlib_pipe pipe(out_length);
    std::size_t fed = 0, made = 0;
    while (!pipe.complete() && !pipe.failed()) {
        if (pipe.wants_input()) {
            if (fed == in_length)
                return false;
            const std::size_t length = std::min(in_piece, in_length - fed);
            pipe.give(in + fed, length);
            fed += length;
        }
        made += pipe.take(out + made, std::min(out_piece, out_length - made));
    }
    return pipe.complete() && made == out_length;
}

void compare(const unsigned char* in, std::size_t in_length, std::size_t out_length,
             std::size_t in_piece, std::size_t out_piece)
{
    // Left uninitialised: both inflaters must write every byte they report.
    std::unique_ptr<unsigned char[]> fast(new unsigned char[out_length + 1]);
    std::unique_ptr<unsigned char[]> reference(new unsigned char[out_length + 1]);
    const bool fast_ok = inflate_exactly(in, in_length, fast.get(), out_length);
    const bool reference_ok = inflate_exactly_with_zlib(in, in_length, reference.get(), out_length);
    if (fast_ok != reference_ok)
        std::abort();
    if (fast_ok && std::memcmp(fast.get(), reference.get(), out_length) != 0)
        std::abort();
    std::unique_ptr<unsigned char[]> piecewise(new unsigned char[out_length + 1]);
    if (inflate_in_pieces(in, in_length, piecewise.get(), out_length, in_piece, out_piece) !=
        reference_ok)
        std::abort();
    if (reference_ok && std::memcmp(piecewise.get(), reference.get(), out_length) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const unsigned mode = data[0] % 3;
    const auto length_change = static_cast<std::int8_t>(data[1]);
    const unsigned damage = data[2];
    const std::uint8_t* payload = data + 3;
    const std::size_t payload_size = size - 3;
    const std::size_t in_piece = 1 + (damage & 7u) * 509;
    const std::size_t out_piece = 1 + ((damage >> 3) & 3u) * 1531;

    if (mode == 0) {
        // The payload is the stream; its first byte and the length byte choose the output size.
        const std::size_t out_length = payload[0] | (static_cast<std::size_t>(data[1]) << 8);
        compare(payload, payload_size, out_length, in_piece, out_piece);
        return 0;
    }

    std::vector<unsigned char> stream =
        compressed(payload, payload_size, mode == 2, static_cast<int>(damage % 10));
    // Up to seven bytes changed at positions spread by a small generator, or the stream cut.
    std::uint32_t state = damage * 2654435761u + static_cast<std::uint32_t>(payload_size);
    for (unsigned i = 0; i < (damage >> 4) % 8 && !stream.empty(); ++i) {
        state = state * 1103515245u + 12345u;
        stream[(state >> 8) % stream.size()] ^= static_cast<unsigned char>(state >> 24 | 1);
    }
    if (damage & 0x80)
        stream.resize(stream.size() / 2);

    const auto out_length = static_cast<std::size_t>(
        std::max<std::int64_t>(0, static_cast<std::int64_t>(payload_size) + length_change));
    compare(stream.data(), stream.size(), out_length, in_piece, out_piece);
    return 0;
}
