// Writes the seed corpora of the fuzz targets: small archives of every version (with Brotli
// entries in version 10), and zlib and gzip streams, all made with the test-support writer;
// small images of every format the decoder process reads, with the preview tests' image writers.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/chunk_seeds.h"
#include "fuzz/texture_seeds.h"
#include "testsupport/dds_writer.h"
#include "testsupport/sga_writer.h"
#include "tests/preview/image_fixtures.h"

using namespace sga_test;

namespace {

byte_buffer text(const std::string& s) { return to_bytes(s); }

ArchiveSpec sample_tree(unsigned version, bool entry_points_138)
{
    FileSpec readme{"readme.txt", text("a stored file\n")};
    FileSpec packed{"packed.bin", byte_buffer(600, 'x'), Storage::zlib};
    FileSpec gz{"notes.txt", text("gzip wrapped content, gzip wrapped content\n"), Storage::gzip};
    FileSpec empty{"empty.dat", {}};

    DirSpec art{"art", {readme, packed}, {}};
    DirSpec deep{"deep", {gz}, {DirSpec{"empty", {}, {}}}};
    DirSpec data{"data", {empty}, {art, deep}};

    ArchiveSpec recipe;
    recipe.version = version;
    recipe.v2_v4_entry_points_138 = entry_points_138;
    recipe.entry_points.push_back({"Main", DirSpec{"", {readme}, {data}}});
    recipe.entry_points.push_back({"Second", DirSpec{"", {gz}, {}}});
    return recipe;
}

// Every byte of a string literal, embedded NULs included.
template <std::size_t N>
std::string literal(const char (&s)[N])
{
    return std::string(s, N - 1);
}

void save(const std::filesystem::path& path, const byte_buffer& bytes)
{
    write_file(path.string(), bytes);
    std::printf("%s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "archive");
    std::filesystem::create_directories(root / "inflate");
    std::filesystem::create_directories(root / "extract_plan");
    std::filesystem::create_directories(root / "archive_test");
    std::filesystem::create_directories(root / "dds");
    std::filesystem::create_directories(root / "sniff");

    for (unsigned version : supported_versions) {
        const byte_buffer archive = build_archive(sample_tree(version, false)).bytes;
        save(root / "archive" / ("v" + std::to_string(version) + ".sga"), archive);
        save(root / "extract_plan" / ("v" + std::to_string(version) + ".sga"), archive);
        // Names that must never become path components.
        ArchiveSpec hostile = sample_tree(version, false);
        hostile.entry_points[0].root.dirs.push_back(DirSpec{"..", {FileSpec{"a/b", text("x")}}, {}});
        hostile.entry_points[0].root.files.push_back(FileSpec{".", text("y")});
        save(root / "extract_plan" / ("v" + std::to_string(version) + "-hostile.sga"),
             build_archive(hostile).bytes);
        save(root / "archive_test" / ("v" + std::to_string(version) + ".sga"), archive);
        save(root / "archive_test" / ("v" + std::to_string(version) + "-hostile.sga"),
             build_archive(hostile).bytes);
        if (version == 2 || version == 4)
            save(root / "archive" / ("v" + std::to_string(version) + "-138.sga"),
                 build_archive(sample_tree(version, true)).bytes);
    }
    // Brotli entries of both kinds, one cut short, one empty, and a kind no reader knows;
    // archives without per-file CRC-32s, and with a damaged one.
    ArchiveSpec brotli = sample_tree(10, false);
    const byte_buffer brotli_text = text("brotli stream, brotli stream, brotli stream\n");
    byte_buffer cut = encode(brotli_text, Storage::brotli);
    cut.resize(cut.size() / 2);
    brotli.entry_points[0].root.files.push_back({"stream.txt", brotli_text, Storage::brotli});
    brotli.entry_points[0].root.dirs[0].files.push_back(
        {.name = "buffer.bin", .content = byte_buffer(900, 'b'), .storage = Storage::brotli,
         .storage_kind = 4});
    brotli.entry_points[1].root.files.push_back(
        {.name = "cut.txt", .content = brotli_text, .packed = cut, .storage_kind = 3});
    brotli.entry_points[1].root.files.push_back(
        {.name = "none.txt", .content = {}, .storage = Storage::brotli});
    brotli.entry_points[1].root.files.push_back(
        {.name = "odd.txt", .content = brotli_text, .storage = Storage::brotli,
         .storage_kind = 9});
    brotli.entry_points[1].root.files[0].crc = 0x12345678;
    for (const char* corpus : {"archive", "archive_test", "extract_plan"})
        save(root / corpus / "v10-brotli.sga", build_archive(brotli).bytes);
    for (unsigned version : {2u, 7u}) {
        ArchiveSpec bare = sample_tree(version, false);
        bare.crc32s = false;
        save(root / "archive_test" / ("v" + std::to_string(version) + "-no-crc.sga"),
             build_archive(bare).bytes);
    }

    // Content marked encrypted, and a display name in the header.
    ArchiveSpec locked = sample_tree(10, false);
    locked.name = u"Locked \u00e9";
    locked.entry_points[0].root.dirs[0].dirs[0].files[1].encryption = 1;
    locked.entry_points[1].root.files[0].encryption = 1;
    save(root / "archive" / "v10-encrypted.sga", build_archive(locked).bytes);

    // Inflate seeds: a mode byte (0 the payload is a stream, 1 zlib, 2 gzip), a length change,
    // a damage byte, then the payload.
    const byte_buffer content = text("inflate me, inflate me, inflate me again and again\n");
    const std::pair<const char*, byte_buffer> inflate_seeds[] = {
        {"zlib", {1, 0, 6}}, {"gzip", {2, 0, 9}}, {"zlib-damaged", {1, 0, 0x36}},
        {"gzip-cut", {2, 0, 0x85}}, {"zlib-longer", {1, 5, 1}}};
    for (const auto& [name, prefix] : inflate_seeds) {
        byte_buffer seed = prefix;
        seed.insert(seed.end(), content.begin(), content.end());
        save(root / "inflate" / name, seed);
    }
    byte_buffer raw{0, 0, 0};
    const byte_buffer stream = encode(content, Storage::zlib);
    raw.insert(raw.end(), stream.begin(), stream.end());
    save(root / "inflate" / "stream", raw);

    // Textures of every format the preview decodes, with edges that are no multiple of four.
    const std::vector<SolidBlock> blocks = {{rgb565_red}, {rgb565_green, 0x80}, {rgb565_blue, 0},
                                            {rgb565_white}};
    for (const char* format : {"DXT1", "DXT3", "DXT5"})
        save(root / "dds" / format, make_dds(format, 7, 5, blocks));
    save(root / "dds" / "argb", make_dds_argb(2, 2, byte_buffer(16, 0x7F)));

    // Sniff seeds: a name byte (0 .txt, 1 .tga, 2 .dds, 3 none), then the content.
    const std::pair<const char*, std::string> sniff_seeds[] = {
        {"utf8", literal("\0caf\xC3\xA9 au lait\n")},
        {"cp1252", literal("\0caf\xE9 \x93x\x94\n")},
        {"utf16", literal("\3\xFF\xFEh\0i\0\x3D\xD8\x00\xDE")},
        {"png", literal("\3\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10")},
        {"jpeg", literal("\3\xFF\xD8\xFF\xE0\0\x04xx\xFF\xC0\0\x0B\x08\0\x20\0\x40")},
        {"tiff", literal("\3II*\0\x08\0\0\0\x01\0\x00\x01\x03\0\x01\0\0\0\x10\0\0\0")},
        {"tga", literal("\1\0\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x04\0\x20\x08")},
        {"bmp", literal("\3BM\0\0\0\0\0\0\0\0\0\0\x28\0\0\0\x10\0\0\0\xF0\xFF\xFF\xFF")},
    };
    for (const auto& [name, seed] : sniff_seeds)
        save(root / "sniff" / name, to_bytes(seed));

    // Image seeds: a format byte (0 PNG, 1 JPEG, 2 GIF, 3 TIFF, 4 BMP, 5 TGA), then the image;
    // the same for the decoders in process and through the decoder process.
    using namespace image_fixtures;
    const bytes rgba = reference_rgba(5, 3, true), opaque = reference_rgba(5, 3, false);
    const std::pair<const char*, byte_buffer> image_seeds[] = {
        {"png", png_of(5, 3, rgba)},
        {"jpeg", jpeg_of(5, 3, opaque)},
        {"gif", gif_of(5, 3, opaque)},
        {"gif_interlaced", gif_of(5, 9, reference_rgba(5, 9, false), true)},
        {"tiff", tiff_of(5, 3, rgba)},
        {"bmp", bmp_of(5, 3, opaque)},
        {"bmp_alpha", bmp_of(5, 3, rgba, true)},
        {"bmp_rle8", bmp_rle8_of(5, 3, opaque)},
        {"tga", tga_of(5, 3, rgba)},
        {"tga_rle", tga_of(5, 3, rgba, true)},
        {"tga_colour_map", tga_colour_map_from_65535()},
        {"gif_code_size_12", gif_lzw_code_size_12()},
        {"bmp_run_past_row", bmp_rle8_run_past_row()},
        {"gif_big_frame", gif_frame_larger_than_screen()},
        {"tiff_two_widths", tiff_width_given_twice()},
    };
    const auto format_byte = [](const std::string& name) -> unsigned char {
        const char* prefixes[] = {"png", "jpeg", "gif", "tiff", "bmp", "tga"};
        for (unsigned char i = 0; i < 6; ++i)
            if (name.starts_with(prefixes[i]))
                return i;
        return 0;
    };
    for (const char* target : {"image_decode", "image_process"}) {
        std::filesystem::create_directories(root / target);
        for (const auto& [name, image] : image_seeds) {
            byte_buffer seed{format_byte(name)};
            seed.insert(seed.end(), image.begin(), image.end());
            save(root / target / name, seed);
        }
    }
    // Merged seeds: archives each after its u32 length, the last one whatever is left. Two
    // versions whose trees meet (one spelt in upper case), and a member with a looping list.
    std::filesystem::create_directories(root / "merged");
    const auto parts = [](const std::vector<byte_buffer>& archives) {
        byte_buffer seed;
        for (std::size_t i = 0; i < archives.size(); ++i) {
            const auto length = static_cast<std::uint32_t>(archives[i].size());
            if (i + 1 < archives.size())
                for (int shift = 0; shift < 32; shift += 8)
                    seed.push_back(static_cast<unsigned char>(length >> shift));
            seed.insert(seed.end(), archives[i].begin(), archives[i].end());
        }
        return seed;
    };
    ArchiveSpec upper = sample_tree(5, false);
    upper.entry_points[0].name = "MAIN";
    upper.entry_points[0].root.dirs[0].name = "DATA";
    BuiltArchive looping = build_archive(sample_tree(7, false));
    // The first sub-directory of the root lists the root as its one sub-directory.
    looping.put_u32(looping.in_data_header(looping.directories[1] + 4), 0);
    looping.put_u32(looping.in_data_header(looping.directories[1] + 8), 1);
    save(root / "merged" / "two-versions",
         parts({build_archive(sample_tree(9, false)).bytes, build_archive(upper).bytes}));
    save(root / "merged" / "three-with-loop",
         parts({build_archive(sample_tree(2, false)).bytes, looping.bytes,
                build_archive(sample_tree(10, false)).bytes}));
    save_chunk_seeds(root);
    save_texture_seeds(root);
    return 0;
}
