// Reading TMAN. The layouts share the first 28 bytes (version, width, height, two unknown words,
// code, mip count) and differ in what comes before the table of piece counts; each is tried in
// turn and kept only when its table ends exactly where TMAN does.
#include "formats/rrtex_manifest.h"

#include <optional>

#include "formats/byte_cursor.h"
#include "formats/format_error.h"
#include "formats/texture_limits.h"

namespace formats {

namespace {

constexpr std::uint32_t max_piece_size = 65536;

struct layout_fit {
    std::vector<std::vector<rrtex_piece>> mips;
    std::uint64_t stored_total = 0;
};

// The counts and pieces from `at` to the end, or nothing when they do not end exactly there.
std::optional<layout_fit> read_tables(std::span<const unsigned char> tman, std::size_t at,
                                      std::uint32_t mip_count)
{
    if (at > tman.size() || std::uint64_t{mip_count} * 4 > tman.size() - at)
        return std::nullopt;
    byte_cursor cursor(tman, "texture manifest (DATA TMAN)", at);
    std::vector<std::uint32_t> counts(mip_count);
    std::uint64_t pieces = 0;
    for (auto& count : counts) {
        count = cursor.u32();
        pieces += count;
        if (count == 0)
            return std::nullopt;
    }
    if (pieces * 8 != cursor.remaining())
        return std::nullopt;
    layout_fit fit;
    fit.mips.resize(mip_count);
    for (std::uint32_t m = 0; m < mip_count; ++m)
        for (std::uint32_t i = 0; i < counts[m]; ++i) {
            rrtex_piece piece;
            piece.size = cursor.u32();
            piece.stored = cursor.u32();
            fit.stored_total += piece.stored;
            fit.mips[m].push_back(piece);
        }
    return fit;
}

std::int32_t i32_at(std::span<const unsigned char> bytes, std::size_t at)
{
    byte_cursor cursor(bytes, "texture manifest (DATA TMAN)", at);
    return cursor.i32();
}

} // namespace

rrtex_manifest read_rrtex_manifest(std::span<const unsigned char> tman, std::size_t tdat_size)
{
    byte_cursor head(tman, "texture manifest (DATA TMAN)");
    rrtex_manifest manifest;
    manifest.version = head.i32();
    const std::int32_t width = head.i32(), height = head.i32();
    head.i32();
    head.i32();
    manifest.code = head.i32();
    const std::int32_t mip_count = head.i32();

    require_texture_dimensions("texture manifest", width, height, mip_count);
    manifest.width = static_cast<std::uint32_t>(width);
    manifest.height = static_cast<std::uint32_t>(height);
    const auto mips = static_cast<std::uint32_t>(mip_count);

    std::vector<std::optional<layout_fit>> fits;
    // The layout of the files in use: a byte, then the mip count again, unaligned.
    if (tman.size() >= 33 && i32_at(tman, 29) == mip_count)
        fits.push_back(read_tables(tman, 33, mips));
    // The described layout of version 6 and later: a word of 1 or 2, a byte, a word, and one
    // more word when the first is 2.
    if (tman.size() >= 37) {
        const std::int32_t extra = i32_at(tman, 28);
        if (extra == 1 || extra == 2)
            fits.push_back(read_tables(tman, extra == 2 ? 41 : 37, mips));
    }
    // The described layout before version 6: the word of 1 or 2, and the one more when it is 2.
    if (tman.size() >= 32) {
        const std::int32_t extra = i32_at(tman, 28);
        if (extra == 1 || extra == 2)
            fits.push_back(read_tables(tman, extra == 2 ? 36 : 32, mips));
    }

    const std::uint64_t stored_expected = tdat_size >= 4 ? tdat_size - 4 : 0;
    for (auto& fit : fits) {
        if (!fit || tdat_size < 4 || fit->stored_total != stored_expected)
            continue;
        for (const auto& mip : fit->mips)
            for (const rrtex_piece& piece : mip)
                if (piece.size > max_piece_size || piece.size == 0 || piece.stored == 0)
                    throw format_error("texture manifest gives a piece of " +
                                       std::to_string(piece.size) + " bytes stored in " +
                                       std::to_string(piece.stored) +
                                       "; pieces hold 1 to 65536 bytes");
        manifest.mips = std::move(fit->mips);
        return manifest;
    }
    throw format_error("texture manifest (DATA TMAN) fits none of its known layouts with "
                       "the texel data (DATA TDAT) of " +
                       std::to_string(tdat_size) + " bytes");
}

} // namespace formats
