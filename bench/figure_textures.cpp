// Figure 12: decoding a 4096 x 4096 BC7 texture against libsquish decoding a 4096 x 4096 DXT5
// one, in the same run. The BC7 blocks cycle through 4096 different ones, 512 of each mode,
// with random partitions, endpoints, p-bits, rotations and indices; the whole texture is also
// read from its file (manifest, pieces inflated, mip header) for the full cost.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <squish.h>

#include "figures.h"
#include "formats/block_decode.h"
#include "formats/texture.h"
#include "testsupport/bc7_writer.h"
#include "testsupport/texture_writer.h"
#include "timing.h"

namespace {

constexpr std::uint32_t side = 4096;
constexpr std::size_t block_count = std::size_t{side / 4} * (side / 4);

std::vector<unsigned char> bc7_blocks()
{
    std::vector<std::array<unsigned char, 16>> distinct;
    for (unsigned i = 0; i < 4096; ++i)
        distinct.push_back(chunk_test::pack_bc7_block(chunk_test::random_bc7_fields(i % 8, 2027 + i)));
    std::vector<unsigned char> blocks(block_count * 16);
    for (std::size_t b = 0; b < block_count; ++b)
        std::copy(distinct[b % distinct.size()].begin(), distinct[b % distinct.size()].end(),
                  blocks.begin() + std::ptrdiff_t(16 * b));
    return blocks;
}

// DXT5 blocks of varied alphas and colours in both alpha palettes.
std::vector<unsigned char> dxt5_blocks()
{
    std::vector<unsigned char> blocks(block_count * 16);
    std::uint32_t seed = 7;
    for (unsigned char& byte : blocks) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return blocks;
}

template <typename Decode>
double median_seconds(int rounds, Decode decode)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = bench_clock::now();
        decode();
        times.push_back(seconds_since(start));
    }
    return median(times);
}

} // namespace

void figure_textures(const scratch_dir&)
{
    const int rounds = 7;
    const std::vector<unsigned char> bc7 = bc7_blocks();
    const std::vector<unsigned char> dxt5 = dxt5_blocks();
    // Both decode into a picture allocated once, so that only decoding is measured.
    std::vector<unsigned char> our_rgba(std::size_t{side} * side * 4);
    std::vector<unsigned char> squish_rgba(std::size_t{side} * side * 4);
    unsigned long checksum = 0;

    const double ours = median_seconds(rounds, [&] {
        formats::decode_surface_into(formats::texel_codec::bc7, bc7, side, side, our_rgba.data());
        checksum += our_rgba[our_rgba.size() / 2];
    });
    // Block by block on one thread, as the older textures and DDS files are decoded: the
    // library's whole-image call spreads over every core with OpenMP, which would compare one
    // thread with many.
    const double squish_time = median_seconds(rounds, [&] {
        for (std::size_t b = 0; b < block_count; ++b) {
            const std::size_t x = 4 * (b % (side / 4)), y = 4 * (b / (side / 4));
            unsigned char block_rgba[64];
            squish::Decompress(block_rgba, dxt5.data() + 16 * b, squish::kDxt5);
            for (std::size_t row = 0; row < 4; ++row)
                std::memcpy(&squish_rgba[((y + row) * side + x) * 4], block_rgba + 16 * row, 16);
        }
        checksum += squish_rgba[squish_rgba.size() / 2];
    });

    chunk_test::rrtex_spec spec;
    spec.width = spec.height = side;
    spec.levels.push_back(bc7);
    const auto file = chunk_test::make_rrtex(spec);
    const double whole = median_seconds(rounds, [&] {
        const formats::texture_picture picture = formats::decode_texture(file);
        checksum += picture.rgba[picture.rgba.size() / 2];
    });

    const double ratio = ours / squish_time;
    std::printf("12. decoding a %u x %u texture (median of %d): BC7 ours %.1f ms, DXT5 libsquish "
                "%.1f ms, ratio %.2f (goal <= 2: %s); the whole BC7 texture file (%zu bytes, "
                "pieces inflated) %.1f ms [checksum %lu]\n",
                side, side, rounds, ours * 1000, squish_time * 1000, ratio, verdict(ratio <= 2.0),
                file.size(), whole * 1000, checksum);
}
