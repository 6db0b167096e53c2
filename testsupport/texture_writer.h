// Texture files for tests, fuzz seeds, benchmarks and the sample archive: newer textures with
// their manifest in any of its layouts and their mips cut and compressed as the files in use
// are, older textures, team-colour textures, and simple blocks to fill them with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/chunk_writer.h"

namespace chunk_test {

enum class manifest_layout {
    current,     // the files in use: a byte, then the mip count again
    described,   // version 6 and later as described: word, byte, word (and one more for 2)
    before_six,  // earlier versions as described: word (and one more for 2)
};

struct rrtex_spec {
    std::int32_t code = 28; // 2 one channel, 18 BC1 with alpha, 19 BC1, 22 BC3, 28 BC7
    std::uint32_t width = 0, height = 0;
    std::vector<byte_buffer> levels; // each level's texels, largest first
    manifest_layout layout = manifest_layout::current;
    std::int32_t extra_word = 1;  // the described layouts' word at 28: 1 or 2
    bool size_field_counts_texels = false; // the mip header's size as block-padded texels
    std::string name = "ui\\icons\\sample_icon";
};

// The manifest and texel data of `spec`: mips written smallest first, each as its 16-byte header
// and texels, cut into pieces of 64 KiB, a piece stored compressed (zlib level 9) only when that
// is strictly smaller.
struct rrtex_chunks {
    byte_buffer tman, tdat;
};
rrtex_chunks make_rrtex_chunks(const rrtex_spec& spec);

// The tree of a newer texture around a manifest and texel data as given, and the whole file.
chunk_spec rrtex_tree(const rrtex_chunks& chunks, const std::string& name = "ui\\icons\\sample_icon");
byte_buffer make_rrtex(const rrtex_spec& spec);

// Older textures: one image of `format` (0 32-bit B, G, R, A; 8 DXT1; 10 DXT3; 11 DXT5), its
// data every mip largest first, as the readers expect them.
struct older_image_spec {
    std::int32_t format = 8;
    std::uint32_t width = 0, height = 0;
    std::int32_t mip_count = 1;
    byte_buffer data;
    bool attributes_without_mips = false; // the 12-byte DATA ATTR
};
chunk_spec older_texture_tree(const older_image_spec& image, const std::string& name);
byte_buffer make_rtx(const older_image_spec& image);
byte_buffer make_rsh(const older_image_spec& image);
// A team-colour texture: the base image and one grey mask per layer number in `layers`.
byte_buffer make_wtp(const older_image_spec& base, const std::vector<std::uint32_t>& layers);

// Blocks: a BC1 block of two 5:6:5 endpoints with every texel at `index`; a BC3 block of one
// alpha over such a colour block; a BC7 mode 6 block of one colour, each channel 2v + 1 for
// stored v < 128.
byte_buffer bc1_block(std::uint16_t c0, std::uint16_t c1, unsigned index = 0);
byte_buffer bc3_block(std::uint8_t alpha, std::uint16_t colour);
byte_buffer bc7_solid_block(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// `count` copies of `block`.
byte_buffer repeat_block(const byte_buffer& block, std::size_t count);

} // namespace chunk_test
