// Reading one mip: its pieces found by adding up the stored sizes before them, each inflated or
// taken raw, the 16-byte mip header checked against the manifest, the texels decoded.
#include "formats/rrtex_texture.h"

#include <algorithm>

#include "formats/block_decode.h"
#include "formats/byte_cursor.h"
#include "formats/format_error.h"
#include "formats/rrtex_manifest.h"
#include "formats/texture_limits.h"
#include "formats/zlib_piece.h"

namespace formats {

namespace {

// Both pointers are set or both are null, so callers need to test only `tman`. They point into the
// tree that was searched.
struct manifest_pair {
    const chunk* tman = nullptr;
    const chunk* tdat = nullptr;
};

// Searches depth first for a folder that holds both chunks as direct children. A folder's own pair
// comes before those nested in it, and a folder with just one of the two is still searched further
// down. A pair lying outside any folder is not found.
manifest_pair find_pair(const std::vector<chunk>& chunks)
{
    for (const chunk& c : chunks) {
        if (c.kind != chunk_kind::folder)
            continue;
        const chunk* tman = c.child(chunk_kind::data, "TMAN");
        const chunk* tdat = c.child(chunk_kind::data, "TDAT");
        if (tman && tdat)
            return {tman, tdat};
        if (const manifest_pair inner = find_pair(c.children); inner.tman)
            return inner;
    }
    return {};
}

struct codec_of_code {
    std::int32_t code;
    texel_codec codec;
    const char* name;
};

// Both the format names and the decoder draw on this table, so a code added here becomes named and
// decodable at once.
constexpr codec_of_code codes[] = {
    {2, texel_codec::r8, "R8"},
    {18, texel_codec::bc1_alpha, "BC1 with 1-bit alpha"},
    {19, texel_codec::bc1_opaque, "BC1"},
    {22, texel_codec::bc3, "BC3"},
    {28, texel_codec::bc7, "BC7"},
};

// Null for an unknown code, which describing turns into a text and decoding into an error.
const codec_of_code* find_code(std::int32_t code)
{
    for (const codec_of_code& c : codes)
        if (c.code == code)
            return &c;
    return nullptr;
}

// The manifest is a parsed copy, but `tdat` is a view of the chunk's bytes and must not outlive
// them.
struct checked_texture {
    rrtex_manifest manifest;
    std::span<const unsigned char> tdat;
};

// The common first step of describing and decoding. The manifest reader needs the size of TDAT
// because it picks the layout whose stored sizes add up to it, so a mismatch between the two
// chunks throws even when only a description is wanted.
checked_texture read_checked(const chunk_tree& tree)
{
    const manifest_pair pair = find_pair(tree.chunks);
    if (!pair.tman)
        throw format_error("chunk file holds no texture manifest (DATA TMAN) with texel data "
                           "(DATA TDAT) beside it");
    require_whole(*pair.tman);
    require_whole(*pair.tdat);
    return {read_rrtex_manifest(pair.tman->data, pair.tdat->data.size()), pair.tdat->data};
}

// Halves by shifting, rounding down and stopping at 1: a side of 20 gives 20, 10, 5, 2, 1, 1.
std::uint32_t level_side(std::uint32_t side, unsigned level)
{
    return std::max<std::uint32_t>(1, side >> level);
}

} // namespace

bool has_rrtex_manifest(const chunk_tree& tree) { return find_pair(tree.chunks).tman != nullptr; }

std::string rrtex_format_name(std::int32_t code)
{
    if (const codec_of_code* known = find_code(code))
        return known->name;
    return "unsupported compression code " + std::to_string(code);
}

// Inflates nothing and accepts unknown compression codes, so a texture that cannot be decoded can
// still be described.
texture_description describe_rrtex(const chunk_tree& tree)
{
    const checked_texture texture = read_checked(tree);
    texture_description description;
    description.kind = "texture";
    description.format = rrtex_format_name(texture.manifest.code);
    description.width = texture.manifest.width;
    description.height = texture.manifest.height;
    description.mip_count = static_cast<unsigned>(texture.manifest.mips.size());
    return description;
}

// Rebuilds one mip from its pieces and decodes it. `mip` counts from the largest level, the
// reverse of the manifest's order. The sizes are checked before anything is inflated, and the
// mip's own header before the texels are decoded.
texture_picture decode_rrtex(const chunk_tree& tree, unsigned mip)
{
    const checked_texture texture = read_checked(tree);
    const rrtex_manifest& manifest = texture.manifest;
    const std::size_t mip_count = manifest.mips.size();
    if (mip >= mip_count)
        throw format_error("texture has " + std::to_string(mip_count) + " mips; mip " +
                           std::to_string(mip) + " does not exist");
    const codec_of_code* code = find_code(manifest.code);
    if (!code)
        throw format_error("texture uses an unsupported compression code " +
                           std::to_string(manifest.code));
    const std::uint32_t width = level_side(manifest.width, mip);
    const std::uint32_t height = level_side(manifest.height, mip);
    require_picture_size(width, height);
    const std::uint64_t texel_bytes = surface_bytes(code->codec, width, height);

    // Stored index k holds level count - 1 - k: skip the smaller mips stored before this one.
    const std::size_t stored_index = mip_count - 1 - mip;
    // Starts past TDAT's leading word, which the stored sizes do not include. With 3 mips, mip 0
    // has stored index 2; if the two smaller ones take 30 and 50 bytes, it begins at 4 + 30 + 50 =
    // 84.
    std::size_t offset = 4;
    for (std::size_t k = 0; k < stored_index; ++k)
        for (const rrtex_piece& piece : manifest.mips[k])
            offset += piece.stored;
    // Summed in 64 bits, so that many 32-bit piece sizes cannot wrap round to the expected total.
    std::uint64_t inflated_total = 0;
    for (const rrtex_piece& piece : manifest.mips[stored_index])
        inflated_total += piece.size;
    const std::string where = "mip " + std::to_string(mip);
    // The 16 is the mip's header, which is stored in front of the texels and counted in the
    // pieces. An 8 x 8 BC1 mip takes 16 + 32 = 48 bytes. Checking first also bounds the
    // reservation below by the picture's size.
    if (inflated_total != 16 + texel_bytes)
        throw format_error("texture manifest gives " + where + " " +
                           std::to_string(inflated_total) + " bytes where a " +
                           std::to_string(width) + " x " + std::to_string(height) + " " +
                           code->name + " mip takes " + std::to_string(16 + texel_bytes));

    std::vector<unsigned char> stream;
    stream.reserve(static_cast<std::size_t>(inflated_total));
    std::size_t piece_number = 0;
    // The pieces are cut from one continuous stream, so they must be joined in stored order; the
    // header or a block may run across a boundary.
    for (const rrtex_piece& piece : manifest.mips[stored_index]) {
        // The manifest was checked to account for every byte of TDAT, so this stays inside.
        const auto stored = texture.tdat.subspan(offset, piece.stored);
        offset += piece.stored;
        const std::string what = "piece " + std::to_string(piece_number++) + " of " + where;
        // Equal sizes are the only sign that a piece is stored raw; there is no separate flag.
        if (piece.stored == piece.size)
            stream.insert(stream.end(), stored.begin(), stored.end());
        else
            inflate_exactly(stored, piece.size, stream, what);
    }

    // The header can be read only now, since it is part of the inflated stream. Its four 32-bit
    // fields make up the 16 bytes.
    byte_cursor header(stream, "header of " + where);
    const std::int32_t level = header.i32();
    const std::int32_t mip_width = header.i32(), mip_height = header.i32();
    const std::uint32_t size_field = header.u32();
    // Catches pieces that belong to another level, which the byte totals alone might not reveal.
    if (level != std::int32_t(mip) || mip_width != std::int32_t(width) ||
        mip_height != std::int32_t(height))
        throw format_error("header of " + where + " gives level " + std::to_string(level) +
                           " of " + std::to_string(mip_width) + " x " +
                           std::to_string(mip_height) + " where level " + std::to_string(mip) +
                           " of " + std::to_string(width) + " x " + std::to_string(height) +
                           " belongs");
    // Either the texel bytes or the texels of the whole blocks; both readings are in use.
    const std::uint64_t padded_texels = std::uint64_t{(width + 3) / 4 * 4} * ((height + 3) / 4 * 4);
    // For a 10 x 6 BC1 mip the accepted values are 48 bytes or 12 * 8 = 96 texels. With BC3 or BC7
    // both come to 96, as their blocks take one byte a texel.
    if (size_field != texel_bytes && size_field != padded_texels)
        throw format_error("header of " + where + " gives a size of " +
                           std::to_string(size_field) + " where " +
                           std::to_string(texel_bytes) + " bytes belong");

    texture_picture picture;
    picture.width = width;
    picture.height = height;
    // Skips the header, leaving the texel bytes that the total was checked against.
    picture.rgba = decode_surface(code->codec, std::span(stream).subspan(16), width, height);
    return picture;
}

} // namespace formats
