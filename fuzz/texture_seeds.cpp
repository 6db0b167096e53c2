// Seeds for the block decoders (surfaces of every BC7 mode, BC1 in both modes, BC3 with both
// alpha palettes) and for the texture reader (each kind, code and manifest layout), all made by
// the test-support writers.
#include "fuzz/texture_seeds.h"

#include <cstdio>
#include <string>

#include "testsupport/bc7_writer.h"
#include "testsupport/sga_writer.h"
#include "testsupport/texture_writer.h"

namespace {

using chunk_test::byte_buffer;

void save(const std::filesystem::path& path, const byte_buffer& bytes)
{
    sga_test::write_file(path.string(), bytes);
    std::printf("%s\n", path.c_str());
}

// A surface seed: width and height bytes, then the blocks.
byte_buffer surface(std::uint8_t width, std::uint8_t height, const byte_buffer& blocks)
{
    // Each side is stored less one, so a byte can express 1 to 256 and no zero: a 4x4 surface
    // starts with 3, 3. A side of 0 passed here would wrap to 255.
    byte_buffer out = {static_cast<unsigned char>(width - 1), static_cast<unsigned char>(height - 1)};
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

byte_buffer bc7_block_of_mode(unsigned mode, std::uint32_t seed)
{
    const auto block = chunk_test::pack_bc7_block(chunk_test::random_bc7_fields(mode, seed));
    return byte_buffer(block.begin(), block.end());
}

} // namespace

// Each seed is built in memory and written by save, in one folder per target. Block seeds go
// through surface for their two size bytes; texture seeds are whole files from the make_ writers.
void save_texture_seeds(const std::filesystem::path& root)
{
    // Made first, since the saves below write into these folders; folders that already exist are
    // left as they are, so a second run works.
    for (const char* target : {"bc1", "bc3", "bc7", "texture"})
        std::filesystem::create_directories(root / target);

    byte_buffer modes;
    for (unsigned mode = 0; mode < 8; ++mode) {
        const byte_buffer block = bc7_block_of_mode(mode, mode + 1);
        save(root / "bc7" / ("mode" + std::to_string(mode)), surface(4, 4, block));
        modes.insert(modes.end(), block.begin(), block.end());
    }
    save(root / "bc7" / "all_modes_7x5", surface(7, 5, modes));

    save(root / "bc1" / "four_colours", surface(4, 4, chunk_test::bc1_block(0xF800, 0x001F, 2)));
    // The first endpoint is not above the second here, which selects BC1's three-colour mode. 5x3
    // texels round up to 2x1 blocks, hence two copies.
    byte_buffer three = surface(5, 3, chunk_test::repeat_block(chunk_test::bc1_block(0x001F, 0xF800, 3), 2));
    save(root / "bc1" / "three_colours", three);
    // Sets only the top bit of the width byte, 4 becoming 0x84, so this seed and the one before
    // share the same blocks.
    three[0] |= 0x80;
    save(root / "bc1" / "three_colours_alpha", three);

    byte_buffer bc3 = chunk_test::bc3_block(200, 0x07E0);
    bc3[1] = 10; // a0 > a1: eight alphas
    byte_buffer bc3_six = chunk_test::bc3_block(10, 0xF800);
    bc3_six[1] = 200; // six alphas, 0 and 255
    bc3.insert(bc3.end(), bc3_six.begin(), bc3_six.end());
    // 8x2 texels cover two blocks side by side, one for each alpha palette.
    save(root / "bc3" / "both_palettes", surface(8, 2, bc3));

    struct code_seed {
        const char* name;
        std::int32_t code;
        byte_buffer block;
        // True when `block` holds a single texel, so that it is repeated per texel and not per 4x4
        // block.
        bool one_byte_texels;
    } codes[] = {
        {"bc7", 28, bc7_block_of_mode(6, 9), false},
        {"bc1", 19, chunk_test::bc1_block(0xF800, 0x001F, 1), false},
        {"bc1_alpha", 18, chunk_test::bc1_block(0x001F, 0xF800, 3), false},
        {"bc3", 22, chunk_test::bc3_block(128, 0x07E0), false},
        {"r8", 2, {90}, true},
    };
    // The index into this array ends up in the file names, so a new order changes what an existing
    // seed name stands for.
    const chunk_test::manifest_layout layouts[] = {chunk_test::manifest_layout::current,
                                                   chunk_test::manifest_layout::described,
                                                   chunk_test::manifest_layout::before_six};
    for (const code_seed& c : codes)
        for (int layout = 0; layout < 3; ++layout) {
            chunk_test::rrtex_spec spec;
            spec.code = c.code;
            spec.width = 8;
            spec.height = 4;
            spec.layout = layouts[layout];
            for (unsigned level = 0; level < 4; ++level) {
                // Sides halve down to 1: 8x4, 4x2, 2x1, 1x1. Without the max, the last height
                // would be 4 >> 3 = 0.
                const std::uint32_t w = std::max(1u, 8u >> level), h = std::max(1u, 4u >> level);
                // Partial blocks count as whole ones: the levels take 2, 1, 1 and 1 blocks, or 32,
                // 8, 2 and 1 texels for r8.
                spec.levels.push_back(chunk_test::repeat_block(
                    c.block, c.one_byte_texels ? w * h : ((w + 3) / 4) * ((h + 3) / 4)));
            }
            save(root / "texture" / (std::string(c.name) + "_layout" + std::to_string(layout) + ".rrtex"),
                 chunk_test::make_rrtex(spec));
        }

    chunk_test::older_image_spec dxt;
    dxt.format = 11;
    dxt.width = 8;
    dxt.height = 4;
    dxt.mip_count = 2;
    // Both levels in one run: two blocks for 8x4 and one for 4x2.
    dxt.data = chunk_test::repeat_block(chunk_test::bc3_block(255, 0xF800), 3);
    save(root / "texture" / "dxt5.rtx", chunk_test::make_rtx(dxt));
    // Size and mip count carry over from the image above, so three blocks are right again.
    dxt.format = 8;
    dxt.data = chunk_test::repeat_block(chunk_test::bc1_block(0xF800, 0), 3);
    save(root / "texture" / "dxt1.rsh", chunk_test::make_rsh(dxt));
    chunk_test::older_image_spec bgra;
    bgra.format = 0;
    bgra.width = 4;
    bgra.height = 2;
    // 4x2 texels of four bytes each.
    bgra.data = byte_buffer(32, 0x60);
    save(root / "texture" / "team.wtp", chunk_test::make_wtp(bgra, {0, 1, 5}));
}
