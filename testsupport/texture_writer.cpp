// Texture files built chunk by chunk, as the newer textures in use were found to be written.
#include "testsupport/texture_writer.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

#include "testsupport/bc7_writer.h"

namespace chunk_test {

namespace {

// Builds texture files in memory from image data the caller supplies, and makes single-colour BC3
// and BC7 blocks and simple BC1 blocks to fill them. On the newer path, make_rrtex_chunks cuts
// each mip level into pieces and lists their sizes in a manifest, and rrtex_tree nests both as
// chunks for a version 4 container. The older path builds one texture tree, which the rtx and rsh
// writers wrap whole and the wtp writer uses only for its image, in version 1 containers.
std::uint64_t level_texel_count(std::uint32_t width, std::uint32_t height)
{
    // Sides round up to whole 4x4 blocks: 5 by 3 counts as 8 by 4, or 32 texels.
    return std::uint64_t{(width + 3) / 4 * 4} * ((height + 3) / 4 * 4);
}

// The piece stored as zlib at level 9 when that is strictly smaller, otherwise raw.
byte_buffer stored_piece(const byte_buffer& piece)
{
    uLongf size = compressBound(static_cast<uLong>(piece.size()));
    byte_buffer packed(size);
    if (compress2(packed.data(), &size, piece.data(), static_cast<uLong>(piece.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed on a texture piece");
    // compress2 leaves the real length in size, while the buffer still has its upper-bound length.
    // A tie keeps the raw piece, so equal sizes in the manifest mean raw.
    packed.resize(size);
    return packed.size() < piece.size() ? packed : piece;
}

void put_i32(byte_buffer& out, std::int32_t value) { put_u32(out, static_cast<std::uint32_t>(value)); }

} // namespace

rrtex_chunks make_rrtex_chunks(const rrtex_spec& spec)
{
    const auto mip_count = static_cast<std::int32_t>(spec.levels.size());
    rrtex_chunks out;
    put_i32(out.tdat, 6);
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> pieces;
    // Levels go out smallest first, though spec.levels starts with the largest. The manifest
    // relies on pieces being filled in this same order.
    for (std::int32_t level = mip_count - 1; level >= 0; --level) {
        const std::uint32_t w = std::max(1u, spec.width >> level);
        const std::uint32_t h = std::max(1u, spec.height >> level);
        const byte_buffer& texels = spec.levels[static_cast<std::size_t>(level)];
        byte_buffer stream;
        put_i32(stream, level);
        put_u32(stream, w);
        put_u32(stream, h);
        // An 8x8 level in 8-byte blocks has 64 texels but 32 bytes; with 16-byte blocks both are
        // 64.
        put_u32(stream, spec.size_field_counts_texels
                            ? static_cast<std::uint32_t>(level_texel_count(w, h))
                            : static_cast<std::uint32_t>(texels.size()));
        stream.insert(stream.end(), texels.begin(), texels.end());
        auto& mip_pieces = pieces.emplace_back();
        // The 16-byte level header is part of the stream being cut, so 65536 texel bytes make two
        // pieces, of 65536 and 16 bytes.
        for (std::size_t at = 0; at < stream.size(); at += 65536) {
            const byte_buffer piece(stream.begin() + std::ptrdiff_t(at),
                                    stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + 65536)));
            const byte_buffer stored = stored_piece(piece);
            mip_pieces.emplace_back(static_cast<std::uint32_t>(piece.size()),
                                    static_cast<std::uint32_t>(stored.size()));
            out.tdat.insert(out.tdat.end(), stored.begin(), stored.end());
        }
    }

    put_i32(out.tman, 6);
    put_u32(out.tman, spec.width);
    put_u32(out.tman, spec.height);
    put_i32(out.tman, 1);
    put_i32(out.tman, 2);
    put_i32(out.tman, spec.code);
    put_i32(out.tman, mip_count);
    // The layouts differ in what sits between the mip count and the piece counts. The single zero
    // byte puts the words after it off four-byte alignment, and where extra_word is written, a
    // value of 2 brings one more word.
    switch (spec.layout) {
    case manifest_layout::current:
        out.tman.push_back(0);
        put_i32(out.tman, mip_count);
        break;
    case manifest_layout::described:
        put_i32(out.tman, spec.extra_word);
        out.tman.push_back(0);
        put_i32(out.tman, 1);
        if (spec.extra_word == 2)
            put_i32(out.tman, 1);
        break;
    case manifest_layout::before_six:
        put_i32(out.tman, spec.extra_word);
        if (spec.extra_word == 2)
            put_i32(out.tman, 1);
        break;
    }
    // Piece counts for the whole texture precede the size pairs: levels of 1 and 2 pieces give 1,
    // 2, then three pairs. No offsets are stored, so a piece is found by adding up the stored
    // sizes before it, after tdat's leading word.
    for (const auto& mip : pieces)
        put_u32(out.tman, static_cast<std::uint32_t>(mip.size()));
    for (const auto& mip : pieces)
        for (const auto& [size, stored] : mip) {
            put_u32(out.tman, size);
            put_u32(out.tman, stored);
        }
    return out;
}

chunk_spec rrtex_tree(const rrtex_chunks& chunks, const std::string& name)
{
    return folder_chunk(
        "TSET", 1,
        {data_chunk("DATA", 4, {}),
         folder_chunk("TXTR", 2,
                      {folder_chunk("DXTC", 6, {data_chunk("TMAN", 2, chunks.tman),
                                                data_chunk("TDAT", 1, chunks.tdat)})},
                      name)});
}

byte_buffer make_rrtex(const rrtex_spec& spec)
{
    return make_chunk_file({rrtex_tree(make_rrtex_chunks(spec), spec.name)}, 4);
}

chunk_spec older_texture_tree(const older_image_spec& image, const std::string& name)
{
    // HEAD and INFO carry this mapped type, while ATTR keeps the format number itself.
    const std::int32_t head_type = image.format == 8 ? 5 : image.format == 10 ? 6
                                                      : image.format == 11   ? 7
                                                                             : 0;
    byte_buffer head, info, attr;
    put_i32(head, head_type);
    put_i32(head, 1);
    put_i32(info, head_type);
    put_u32(info, image.width);
    put_u32(info, image.height);
    put_i32(info, 1);
    put_i32(attr, image.format);
    put_u32(attr, image.width);
    put_u32(attr, image.height);
    if (!image.attributes_without_mips)
        put_i32(attr, image.mip_count);
    // IMAG must stay the last child, because make_wtp picks it with children.back().
    return folder_chunk("TXTR", 1,
                        {data_chunk("HEAD", 1, head), data_chunk("INFO", 3, info),
                         folder_chunk("IMAG", 1,
                                      {data_chunk("ATTR", 2, attr),
                                       data_chunk("DATA", 2, image.data)})},
                        name);
}

byte_buffer make_rtx(const older_image_spec& image)
{
    return make_chunk_file({older_texture_tree(image, "art\\sample_texture")}, 1);
}

byte_buffer make_rsh(const older_image_spec& image)
{
    byte_buffer info(17, 0);
    return make_chunk_file(
        {folder_chunk("SHRF", 1,
                      {older_texture_tree(image, "art\\sample_diffuse"),
                       folder_chunk("SHDR", 1, {data_chunk("INFO", 1, info)}, "sample_material")},
                      "sample_material")},
        1);
}

byte_buffer make_wtp(const older_image_spec& base, const std::vector<std::uint32_t>& layers)
{
    std::vector<chunk_spec> children;
    byte_buffer info;
    put_u32(info, base.width);
    put_u32(info, base.height);
    children.push_back(data_chunk("INFO", 1, info));
    for (std::uint32_t layer : layers) {
        byte_buffer mask;
        put_u32(mask, layer);
        put_u32(mask, base.width * base.height);
        // Values wrap at 256: layer 1 starts at 40, and layer 6 reaches 0 at i = 16. Neighbouring
        // layers therefore get different masks.
        for (std::uint32_t i = 0; i < base.width * base.height; ++i)
            mask.push_back(static_cast<unsigned char>(40 * layer + i));
        children.push_back(data_chunk("PTLD", 1, mask));
    }
    chunk_spec txtr = older_texture_tree(base, "");
    children.push_back(txtr.children.back()); // its FOLD IMAG
    byte_buffer badge, banner;
    for (float v : {0.0f, 0.0f, 64.0f, 64.0f})
        put_f32(badge, v);
    for (float v : {0.0f, 0.0f, 64.0f, 96.0f})
        put_f32(banner, v);
    children.push_back(data_chunk("PTBD", 1, badge));
    children.push_back(data_chunk("PTBN", 1, banner));
    return make_chunk_file({folder_chunk("TPAT", 3, std::move(children), "default")}, 1);
}

// Gives all sixteen texels the same two-bit index; index 1 makes the word 0x55555555. Colour order
// matters: in BC1, c0 not above c1 selects the mode where index 3 is transparent.
byte_buffer bc1_block(std::uint16_t c0, std::uint16_t c1, unsigned index)
{
    byte_buffer out;
    put_u16(out, c0);
    put_u16(out, c1);
    std::uint32_t indices = 0;
    for (int t = 0; t < 16; ++t)
        indices |= (index & 3u) << (2 * t);
    put_u32(out, indices);
    return out;
}

byte_buffer bc3_block(std::uint8_t alpha, std::uint16_t colour)
{
    // The six zero bytes are the texel indices, so each texel takes the first endpoint, which is
    // alpha itself.
    byte_buffer out = {alpha, alpha, 0, 0, 0, 0, 0, 0};
    const byte_buffer rgb = bc1_block(colour, colour);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

byte_buffer bc7_solid_block(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    bc7_block_fields fields;
    // Mode 6 has one subset, so only subset 0 is filled, and equal endpoints give one colour
    // whatever the texel indices. Its endpoints have seven bits per channel plus a shared low bit:
    // with that bit set, 127 expands to 255 and 0 to 1.
    fields.mode = 6;
    for (int e = 0; e < 2; ++e) {
        fields.colour[0][e][0] = r;
        fields.colour[0][e][1] = g;
        fields.colour[0][e][2] = b;
        fields.alpha[0][e] = a;
        fields.pbit[0][e] = 1;
    }
    const auto block = pack_bc7_block(fields);
    return byte_buffer(block.begin(), block.end());
}

byte_buffer repeat_block(const byte_buffer& block, std::size_t count)
{
    byte_buffer out;
    out.reserve(block.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace chunk_test
