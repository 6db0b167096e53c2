// DDS headers and solid DXT blocks.
#include "testsupport/dds_writer.h"

namespace sga_test {

namespace {

// Assembles DDS textures in memory: a 128-byte header comes first, and the pixel data is appended
// straight after it. Both make_dds and make_dds_argb get the buffer from header(), which sets only
// the fields it needs and leaves the rest zero, then push bytes onto its end. The amount of data
// is not compared with the width and height, so callers must pass as many blocks or pixels as
// those dimensions call for.
byte_buffer header(std::uint32_t width, std::uint32_t height, std::uint32_t pf_flags,
                   const std::string& fourcc, std::uint32_t bits, const std::uint32_t (&masks)[4])
{
    byte_buffer out(128, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    put_u32(out, 4, 124);
    put_u32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000); // caps, height, width, pixel format
    put_u32(out, 12, height);
    put_u32(out, 16, width);
    put_u32(out, 28, 1);
    put_u32(out, 76, 32);
    put_u32(out, 80, pf_flags);
    // An empty fourcc leaves these four bytes zero, as the uncompressed format needs; characters
    // after the fourth are ignored.
    for (std::size_t i = 0; i < 4 && i < fourcc.size(); ++i)
        out[84 + i] = static_cast<unsigned char>(fourcc[i]);
    put_u32(out, 88, bits);
    for (std::size_t i = 0; i < 4; ++i)
        put_u32(out, 92 + 4 * i, masks[i]);
    put_u32(out, 108, 0x1000); // a texture
    return out;
}

void append_colour_block(byte_buffer& out, const SolidBlock& block, bool dxt1)
{
    const bool transparent = dxt1 && block.alpha == 0;
    // Equal end colours put DXT1 in its three-colour mode, where index 3 is transparent black.
    const std::uint32_t indices = transparent ? 0xFFFFFFFFu : 0;
    for (int i = 0; i < 2; ++i) {
        // Low byte first: 0xF800 is stored as 00 F8.
        out.push_back(static_cast<unsigned char>(block.colour & 0xFF));
        out.push_back(static_cast<unsigned char>(block.colour >> 8));
    }
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(indices >> (8 * i)));
}

} // namespace

byte_buffer make_dds(const std::string& fourcc, std::uint32_t width, std::uint32_t height,
                     const std::vector<SolidBlock>& blocks)
{
    byte_buffer out = header(width, height, 0x4, fourcc, 0, {0, 0, 0, 0});
    for (const SolidBlock& block : blocks) {
        // The eight alpha bytes must come before the colour block, giving 16 bytes per block; any
        // other fourcc gets the 8-byte colour block alone.
        if (fourcc == "DXT3") {
            // Sixteen 4-bit alphas.
            const auto nibble = static_cast<unsigned char>(block.alpha >> 4);
            // Each byte holds two pixels: alpha 0x80 gives nibble 8 and the byte 0x88. The low
            // four bits of the alpha are lost.
            for (int i = 0; i < 8; ++i)
                out.push_back(static_cast<unsigned char>(nibble | nibble << 4));
        } else if (fourcc == "DXT5") {
            // Both end alphas the same and every index 0.
            out.push_back(block.alpha);
            out.push_back(block.alpha);
            for (int i = 0; i < 6; ++i)
                out.push_back(0);
        }
        append_colour_block(out, block, fourcc == "DXT1");
    }
    return out;
}

byte_buffer make_dds_argb(std::uint32_t width, std::uint32_t height,
                          const std::vector<unsigned char>& rgba)
{
    byte_buffer out = header(width, height, 0x40 | 0x1, "", 32,
                             {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
    // The masks describe a little-endian 32-bit value, so its bytes lie as blue, green, red,
    // alpha. One to three bytes left over at the end are dropped.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out.push_back(rgba[i + 2]);
        out.push_back(rgba[i + 1]);
        out.push_back(rgba[i]);
        out.push_back(rgba[i + 3]);
    }
    return out;
}

} // namespace sga_test
