// FOLD IMAG holds DATA ATTR (format, width, height and, in most files, the mip count) and DATA
// DATA: for the DXT formats a DDS body without its header, every mip largest first; for 32-bit
// images one level of B, G, R, A.
#include "formats/older_texture.h"

#include <algorithm>

#include "formats/byte_cursor.h"
#include "formats/dxt_surface.h"
#include "formats/format_error.h"
#include "formats/texture_limits.h"

namespace formats {

namespace {

enum class older_format { bgra, dxt1, dxt3, dxt5 };

// One image's attributes after checking. `data` is a view that owns nothing, so the bytes behind
// the chunk must outlive it.
struct image_attributes {
    older_format format = older_format::bgra;
    std::uint32_t width = 0, height = 0;
    unsigned mip_count = 1;
    std::span<const unsigned char> data;
};

const char* format_name(older_format format)
{
    switch (format) {
    case older_format::dxt1: return "DXT1";
    case older_format::dxt3: return "DXT3";
    case older_format::dxt5: return "DXT5";
    case older_format::bgra: break;
    }
    return "BGRA 32-bit";
}

// The bytes one mip level takes. DXT levels are counted in 4 x 4 blocks with partial blocks
// rounded up: 10 x 6 gives 3 * 2 = 6 blocks, so 48 bytes as DXT1 and 96 as DXT3 or DXT5, while the
// 32-bit format takes 10 * 6 * 4 = 240. Even a 1 x 1 DXT level takes a whole block.
std::uint64_t level_bytes(older_format format, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t blocks = std::uint64_t{(width + 3) / 4} * ((height + 3) / 4);
    switch (format) {
    case older_format::dxt1: return blocks * 8;
    case older_format::dxt3:
    case older_format::dxt5: return blocks * 16;
    case older_format::bgra: break;
    }
    return std::uint64_t{width} * height * 4;
}

// Finds the attributes and texel data under one FOLD IMAG and turns them into checked values. The
// size of the texel data is not compared with the dimensions here; decoding does that for the mip
// it wants.
image_attributes read_image(const chunk& imag)
{
    const chunk* attr = imag.child(chunk_kind::data, "ATTR");
    const chunk* data = imag.child(chunk_kind::data, "DATA");
    if (!attr || !data)
        throw format_error("texture's image (FOLD IMAG) lacks its DATA ATTR or DATA DATA");
    require_whole(*attr);
    require_whole(*data);
    byte_cursor cursor(attr->data, "image attributes (DATA ATTR)");
    // The cursor moves on with each read, so these must stay in stored order: format, width,
    // height, then the optional mip count.
    const std::int32_t format = cursor.i32();
    const std::int32_t width = cursor.i32(), height = cursor.i32();
    // Some files end the attributes before the mip count: one level.
    const std::int32_t mips = cursor.remaining() >= 4 ? cursor.i32() : 1;

    image_attributes image;
    // Codes 0 and 2 share one layout. Unknown codes throw here, so the code after this deals with
    // just the four enumerators.
    switch (format) {
    case 0:
    case 2: image.format = older_format::bgra; break;
    case 8: image.format = older_format::dxt1; break;
    case 10: image.format = older_format::dxt3; break;
    case 11: image.format = older_format::dxt5; break;
    default:
        throw format_error("texture's image uses an unsupported image format " +
                           std::to_string(format));
    }
    // Must run on the signed values, before the casts below, which would turn a negative size into
    // a huge unsigned one.
    require_texture_dimensions("image attributes chunk (DATA ATTR)", width, height, mips);
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // What follows the first level of a 32-bit image is not known to be mips.
    image.mip_count = image.format == older_format::bgra ? 1 : static_cast<unsigned>(mips);
    image.data = data->data;
    return image;
}

// What find_texture learns about the file. `image` points into the chunk tree, so the tree must
// outlive it; `layers` is filled for team-colour textures alone.
struct older_texture {
    const char* kind = "older texture";
    const chunk* image = nullptr; // FOLD IMAG
    std::vector<std::string> layers;
};

// Indexed by the number that opens each DATA PTLD, so the order here matters.
const char* const layer_names[] = {"primary", "secondary", "trim", "weapons", "eyes", "dirt"};

// The first top-level folder of a known kind decides: if it has no image the search throws rather
// than trying the next one. A returned result therefore has a non-null `image`, which the callers
// dereference without a test.
older_texture find_texture(const chunk_tree& tree)
{
    older_texture found;
    for (const chunk& top : tree.chunks) {
        if (top.is(chunk_kind::folder, "TXTR")) {
            found.image = top.child(chunk_kind::folder, "IMAG");
        } else if (top.is(chunk_kind::folder, "SHRF")) {
            // Set before the image is looked up, so that the error below names the right kind of
            // texture.
            found.kind = "material texture";
            // The image lies one level deeper in this kind. Without the inner TXTR, `image` stays
            // null and the check below throws.
            if (const chunk* txtr = top.child(chunk_kind::folder, "TXTR"))
                found.image = txtr->child(chunk_kind::folder, "IMAG");
        } else if (top.is(chunk_kind::folder, "TPAT")) {
            found.kind = "team-colour texture";
            found.image = top.child(chunk_kind::folder, "IMAG");
            for (const chunk& c : top.children) {
                if (!c.is(chunk_kind::data, "PTLD"))
                    continue;
                byte_cursor cursor(c.data, "team-colour layer (DATA PTLD)");
                // Layer 2 becomes "trim"; layer 6, past the end of the table, becomes "layer 6".
                // Names are kept in stored order, and repeats are not removed.
                const std::uint32_t layer = cursor.u32();
                found.layers.push_back(layer < std::size(layer_names)
                                           ? layer_names[layer]
                                           : "layer " + std::to_string(layer));
            }
        } else {
            // Unrelated chunks must skip the image check below, or one ahead of the texture would
            // make the file fail.
            continue;
        }
        if (!found.image)
            throw format_error(std::string(found.kind) +
                               " holds no image (FOLD IMAG)");
        return found;
    }
    throw format_error("chunk file holds no texture (FOLD TXTR, SHRF or TPAT)");
}

// Swaps rows in pairs from the outside in: with 5 rows, 0 with 4 and 1 with 3, while row 2 stays.
// The height must be at least 1, as `height - 1` is unsigned and would wrap at 0.
void flip_rows(texture_picture& picture)
{
    const std::size_t row = std::size_t{picture.width} * 4;
    for (std::size_t top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(picture.rgba.begin() + std::ptrdiff_t(top * row),
                         picture.rgba.begin() + std::ptrdiff_t((top + 1) * row),
                         picture.rgba.begin() + std::ptrdiff_t(bottom * row));
}

} // namespace

// Looks at folder names alone, so a true result does not promise an image: describing or decoding
// the texture may still throw.
bool is_older_texture(const chunk_tree& tree)
{
    for (const chunk& top : tree.chunks)
        if (top.is(chunk_kind::folder, "TXTR") || top.is(chunk_kind::folder, "SHRF") ||
            top.is(chunk_kind::folder, "TPAT"))
            return true;
    return false;
}

// Reads the attributes without decoding texels, so data too short for its mips does not show up
// here.
texture_description describe_older_texture(const chunk_tree& tree)
{
    const older_texture texture = find_texture(tree);
    const image_attributes image = read_image(*texture.image);
    texture_description description;
    description.kind = texture.kind;
    description.format = format_name(image.format);
    description.width = image.width;
    description.height = image.height;
    description.mip_count = image.mip_count;
    description.layers = texture.layers;
    return description;
}

// Decodes one mip to R, G, B, A rows: it locates the level in the data, checks that it lies
// inside, converts it and then flips it if the switch says so.
texture_picture decode_older_texture(const chunk_tree& tree, unsigned mip)
{
    const image_attributes image = read_image(*find_texture(tree).image);
    if (mip >= image.mip_count)
        throw format_error("texture has " + std::to_string(image.mip_count) + " mips; mip " +
                           std::to_string(mip) + " does not exist");
    // Levels lie largest first, so a mip starts after the sum of those before it. For an 8 x 8
    // DXT1 image, mip 2 starts at 32 + 8 = 40.
    std::uint64_t offset = 0;
    // The shorter side of an oblong image reaches 0 before the longer one does; each side is held
    // at 1, as the stored levels are.
    for (unsigned level = 0; level < mip; ++level)
        offset += level_bytes(image.format, std::max(1u, image.width >> level),
                              std::max(1u, image.height >> level));
    const std::uint32_t width = std::max(1u, image.width >> mip);
    const std::uint32_t height = std::max(1u, image.height >> mip);
    require_picture_size(width, height);
    const std::uint64_t bytes = level_bytes(image.format, width, height);
    // Comparing with what remains after `offset` avoids a sum that could overflow, and the first
    // test keeps that subtraction from wrapping. Bytes after the mip are accepted.
    if (offset > image.data.size() || bytes > image.data.size() - offset)
        throw format_error("texture's image data (DATA DATA) is cut short: mip " +
                           std::to_string(mip) + " needs " + std::to_string(bytes) +
                           " bytes at offset " + std::to_string(offset) + " of " +
                           std::to_string(image.data.size()));
    const auto texels = image.data.subspan(static_cast<std::size_t>(offset),
                                           static_cast<std::size_t>(bytes));

    texture_picture picture;
    picture.width = width;
    picture.height = height;
    if (image.format == older_format::bgra) {
        picture.rgba.resize(texels.size());
        // Swaps blue and red and keeps green and alpha in place. `texels` holds width * height * 4
        // bytes, so `i + 3` stays inside it.
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            picture.rgba[i] = texels[i + 2];
            picture.rgba[i + 1] = texels[i + 1];
            picture.rgba[i + 2] = texels[i];
            picture.rgba[i + 3] = texels[i + 3];
        }
    } else {
        // The 32-bit format went the other way above, so the last case can only be DXT5.
        const dxt_kind kind = image.format == older_format::dxt1   ? dxt_kind::dxt1
                              : image.format == older_format::dxt3 ? dxt_kind::dxt3
                                                                   : dxt_kind::dxt5;
        picture.rgba = decode_dxt_surface(kind, texels, width, height);
    }
    // Done on the decoded pixels, because a DXT block holds four rows and reordering the stored
    // blocks would not reverse the rows within them.
    if (older_texture_rows_bottom_up)
        flip_rows(picture);
    return picture;
}

} // namespace formats
