// Writes a small archive for newcomers to open, version 7 unless asked for another:
// tarnwick_make_sample [--version N] [path].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/dds_writer.h"
#include "testsupport/game_data_writer.h"
#include "testsupport/sga_writer.h"
#include "testsupport/texture_writer.h"

namespace {

using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;
using sga_test::to_bytes;

// 2024-03-01 12:00:00 UTC, a fixed time so that the sample is the same on every run.
constexpr std::uint32_t sample_time = 1709294400;

// The text serves only as a container of bytes: images and binary tables come through here too, so
// it may hold zeros and values above 127.
FileSpec text_file(const std::string& name, const std::string& text, Storage storage,
                   std::uint32_t minutes_later = 0)
{
    FileSpec f;
    f.name = name;
    f.content = to_bytes(text);
    f.storage = storage;
    // The offset counts minutes from the shared base: 8 gives 12:08:00, and the default 0 gives
    // 12:00:00.
    f.modification_time = sample_time + 60 * minutes_later;
    // Fills the block with a repeatable pattern set by the name's length alone: the 12 characters
    // of "gradient.pgm" give 84, 97, 110 and so on, cut to the low eight bits. Names of equal
    // length get equal blocks.
    for (std::size_t i = 0; i < f.block.size(); ++i)
        f.block[i] = static_cast<unsigned char>(name.size() * 7 + i * 13);
    return f;
}

// A tiny uncompressed 8x8 greyscale image in the portable graymap format.
std::string small_image()
{
    // The header takes 11 bytes and one byte per pixel follows, 75 in all. The loops below must
    // yield exactly the 8 by 8 pixels declared here.
    std::string pgm = "P5\n8 8\n255\n";
    // The brightest pixel is (7 + 7) * 16 = 224, which stays below the declared maximum of 255.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pgm.push_back(static_cast<char>((x + y) * 16));
    return pgm;
}

// A 64x64 DXT5 crest: a round shield of warm colours over transparency, one colour per 4x4
// block, for the preview's texture view.
std::string crest_texture()
{
    std::vector<sga_test::SolidBlock> blocks;
    // 64 pixels at 4 to a block make 16 blocks a side, pushed row by row, 256 in all. A change of
    // the size passed to make_dds has to change these bounds too.
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx) {
            // The centre lies between blocks 7 and 8, which keeps the shield symmetric.
            const double dx = bx - 7.5, dy = by - 7.5;
            const double r = dx * dx + dy * dy;
            // Compares squared distances, so no root is needed. Along row 7, block 13 gives 30.5
            // and is inside, block 14 gives 42.5 and is ring, and block 15 gives 56.5 and is
            // outside.
            const bool ring = r >= 36 && r < 56;
            const bool inside = r < 36;
            const bool cross = inside && (bx == 7 || bx == 8 || by == 7 || by == 8);
            // RGB 5:6:5: gold ring, deep red field, white cross.
            const std::uint16_t colour = ring ? 0xFEA0 : cross ? sga_test::rgb565_white : 0xA000;
            // Blocks outside the shield still carry the red colour, but zero alpha hides it.
            const auto alpha = static_cast<std::uint8_t>(ring || inside ? 255 : 0);
            blocks.push_back({colour, alpha});
        }
    const sga_test::byte_buffer dds = sga_test::make_dds("DXT5", 64, 64, blocks);
    // Built from iterators, since a texture holds zero bytes that would end a C string early.
    return std::string(dds.begin(), dds.end());
}

// The same crest as a chunk-file texture: BC7, 64x64 with its seven mips down to 1x1, stored
// smallest first in pieces as the game's own textures are; at each level one colour per 4x4
// block (and per texel below 4x4), sampled from the crest at the block's centre.
std::string crest_chunk_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = 64;
    spec.name = "data\\art\\crest";
    for (unsigned level = 0; level < 7; ++level) {
        const unsigned side = 64u >> level, across = std::max(1u, side / 4);
        const double scale = 16.0 / across;
        chunk_test::byte_buffer texels;
        for (unsigned by = 0; by < across; ++by)
            for (unsigned bx = 0; bx < across; ++bx) {
                const double dx = (bx + 0.5) * scale - 8, dy = (by + 0.5) * scale - 8;
                const double r = dx * dx + dy * dy;
                const bool ring = r >= 36 && r < 56;
                const bool inside = r < 36;
                const bool cross = inside && (std::abs(dx) < 1 || std::abs(dy) < 1);
                // 7-bit channels: gold ring, deep red field, white cross, clear outside.
                const auto block = ring     ? chunk_test::bc7_solid_block(127, 106, 0, 127)
                                   : cross  ? chunk_test::bc7_solid_block(127, 127, 127, 127)
                                   : inside ? chunk_test::bc7_solid_block(80, 0, 0, 127)
                                            : chunk_test::bc7_solid_block(0, 0, 0, 0);
                texels.insert(texels.end(), block.begin(), block.end());
            }
        spec.levels.push_back(texels);
    }
    const chunk_test::byte_buffer file = chunk_test::make_rrtex(spec);
    return std::string(file.begin(), file.end());
}

// A string table as such tables are kept: UTF-16LE with a byte-order mark, a number and a TAB
// before each text.
std::string string_table()
{
    const std::u16string text = u"1001\tWelcome, traveller\r\n"
                                u"1002\tSafe roads \u2014 \u00e0 bient\u00f4t\r\n"
                                u"1003\t%1NAME% joins the company\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A game data table of the newer kind: a unit's values, a nested table and a list.
std::string unit_table()
{
    using namespace chunk_test;
    const formats::game_data_value root = table_value({
        entry("$REF", string_value("units\\base_unit")),
        entry("ui_name", string_value("$1001")),
        entry("health", integer_value(250)),
        entry("max_speed", float_value(4.5f)),
        entry("can_swim", boolean_value(false)),
        entry("weapon", table_value({entry("damage", float_value(12.0f)),
                                     entry("range", float_value(7.5f))})),
        entry("upgrades", list_value({entry("upgrade", string_value("sharpened_tips")),
                                      entry("upgrade", string_value("longer_shafts"))})),
    });
    const byte_buffer file = make_game_data_file(root, false);
    return std::string(file.begin(), file.end());
}

// Bytes that are neither text nor a picture, for the hex view.
std::string binary_blob()
{
    std::string bytes = "TWB1";
    // The i / 7 term keeps the bytes from repeating after 256 steps: i = 0 gives 0, while i = 256
    // gives 36.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<char>((i * 37 + i / 7) & 0xFF));
    return bytes;
}

std::string repeated_lines(const std::string& line, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + ": " + line + "\n";
    return text;
}

sga_test::ArchiveSpec sample_spec(unsigned version)
{
    DirSpec art{.name = "art"};
    art.files.push_back(text_file("gradient.pgm", small_image(), Storage::stored, 1));
    art.files.push_back(text_file("crest.dds", crest_texture(), Storage::zlib, 6));
    art.files.push_back(text_file("crest.rrtex", crest_chunk_texture(), Storage::stored, 9));
    art.files.push_back(text_file("tables.bin", binary_blob(), Storage::stored, 7));
    art.files.push_back(text_file(
        "palette.txt", repeated_lines("red green blue; cyan magenta yellow", 40), Storage::zlib,
        2));

    DirSpec text{.name = "text"};
    text.files.push_back(text_file("readme.txt",
                                   "This is the sample archive.\n"
                                   "Open it, browse the directories, and extract what you like.\n",
                                   Storage::stored, 3));
    text.files.push_back(text_file(
        "story.txt", repeated_lines("Once upon a time there was a small archive.", 30),
        Storage::zlib, 4));
    text.files.push_back(text_file("notes.txt",
                                   repeated_lines("A gzip-wrapped entry inflates too.", 20),
                                   Storage::gzip, 5));
    text.files.push_back(text_file("strings.ucs", string_table(), Storage::stored, 8));

    DirSpec empty{.name = "empty"};

    DirSpec units{.name = "units"};
    units.files.push_back(text_file("spear.rgd", unit_table(), Storage::zlib, 9));

    DirSpec data{.name = "data"};
    data.dirs = {art, text, empty, units};

    DirSpec root;
    root.files.push_back(text_file("manifest.txt",
                                   "data\\art\\gradient.pgm\ndata\\art\\crest.dds\n"
                                   "data\\art\\crest.rrtex\n"
                                   "data\\art\\tables.bin\ndata\\art\\palette.txt\n"
                                   "data\\text\\readme.txt\ndata\\text\\story.txt\n"
                                   "data\\text\\notes.txt\ndata\\text\\strings.ucs\n"
                                   "data\\units\\spear.rgd\n",
                                   Storage::stored));
    root.dirs = {data};

    sga_test::ArchiveSpec recipe;
    recipe.version = version;
    recipe.name = u"Tarnwick sample";
    recipe.entry_points.push_back({"Sample", root});
    return recipe;
}

bool supported(unsigned version)
{
    return std::find(std::begin(sga_test::supported_versions),
                     std::end(sga_test::supported_versions),
                     version) != std::end(sga_test::supported_versions);
}

} // namespace

int main(int argc, char** argv)
{
    unsigned version = 7;
    int next = 1;
    // The option counts only as the first argument and with a value after it; next is then the
    // index of the path, 3 with the option and 1 without.
    if (argc > 2 && std::string(argv[1]) == "--version") {
        // Text without digits converts to 0, and the check below decides on the result as on any
        // other number.
        version = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        next = 3;
    }
    if (!supported(version) || argc > next + 1) {
        std::string versions;
        // The list comes from the same table that supported() searches, so the usage text and the
        // check agree. The separator is left out before the first number.
        for (unsigned v : sga_test::supported_versions)
            versions += (versions.empty() ? "" : "|") + std::to_string(v);
        std::fprintf(stderr, "usage: tarnwick_make_sample [--version %s] [path]\n",
                     versions.c_str());
        return 2;
    }
    const std::string path = next < argc ? argv[next] : "samples/sample.sga";
    // Building and writing both report failure by exception, which ends in exit status 1; status 2
    // is kept for wrong usage.
    try {
        sga_test::write_file(path, sga_test::build_archive(sample_spec(version)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick_make_sample: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
