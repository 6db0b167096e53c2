// Writes the seed corpora of the fuzz targets: small archives of every version, and zlib and
// gzip streams, all made with the test-support writer.
#include <cstdio>
#include <filesystem>
#include <string>

#include "testsupport/sga_writer.h"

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
    return 0;
}
