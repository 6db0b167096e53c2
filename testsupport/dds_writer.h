// Builds small DDS textures block by block, for tests, fuzz seeds and the sample archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/sga_writer.h"

namespace sga_test {

// A 4x4 block of one colour (RGB 5:6:5) and, for DXT3 and DXT5, one alpha (0..255).
struct SolidBlock {
    std::uint16_t colour;
    std::uint8_t alpha = 255;
};

inline constexpr std::uint16_t rgb565_red = 0xF800, rgb565_green = 0x07E0,
                               rgb565_blue = 0x001F, rgb565_white = 0xFFFF;

// A DDS file of `width` x `height` pixels in "DXT1", "DXT3" or "DXT5", its blocks given row by
// row (one per 4x4 pixels, edges rounded up). A DXT1 block with alpha 0 is fully transparent.
byte_buffer make_dds(const std::string& fourcc, std::uint32_t width, std::uint32_t height,
                     const std::vector<SolidBlock>& blocks);

// An uncompressed 32-bit DDS with the usual masks (A8R8G8B8), pixels as RGBA bytes row by row.
byte_buffer make_dds_argb(std::uint32_t width, std::uint32_t height,
                          const std::vector<unsigned char>& rgba);

} // namespace sga_test
