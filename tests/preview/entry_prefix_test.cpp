// Reading only the start of an entry, and what the preview makes of whole entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "core_test_util.h"
#include "io/mapped_file.h"
#include "archive/open_archive.h"
#include "preview/entry_prefix.h"
#include "preview/preview_content.h"
#include "testsupport/dds_writer.h"
#include "testsupport/texture_writer.h"

namespace {

using namespace core_test;
using namespace sga_test;
using preview::preview_content;

// Sets only the fields that every entry needs; tests for damaged or odd entries change packed,
// encryption or storage_kind on the result.
FileSpec entry(const std::string& name, const byte_buffer& content, Storage storage)
{
    return FileSpec{.name = name, .content = content, .storage = storage};
}

// Text of exactly `length` bytes made of rising numbers, so a shifted or repeated piece would not
// compare equal. The loop may overshoot and the resize cuts back: for 5 it builds "0,1,2," and
// keeps "0,1,2". A length of 0 gives an empty string.
std::string counting(std::size_t length)
{
    std::string s;
    for (std::size_t i = 0; s.size() < length; ++i)
        s += std::to_string(i) + ",";
    s.resize(length);
    return s;
}

// Holds the opened archive together with the directory found in it, so the untyped pointers are
// used only while their archive is open.
struct Fixture {
    std::shared_ptr<Archive> archive;
    const void* dir;

    const void* file(const std::string& name) const { return find_file(*archive, dir, name); }
};

// Builds an archive with a single entry point, Main, whose root directory holds the given files,
// opens it and looks Main up from the top (a null start). The files must suit the version: Brotli
// entries need 10, while the other tests do with 7.
Fixture open_files(std::vector<FileSpec> files, unsigned version = 7)
{
    ArchiveSpec recipe{.version = version};
    recipe.entry_points.push_back({.name = "Main", .root = DirSpec{.files = std::move(files)}});
    Fixture f;
    f.archive = open_built(build_archive(recipe));
    f.dir = find_directory(*f.archive, nullptr, {"Main"});
    return f;
}

TEST(EntryPrefix, ReadsOnlyTheStartOfStoredAndCompressedEntries)
{
    // Longer than the 70000 limit below, so that one stops in the middle of the entry, and shorter
    // than 400000, so that one asks for more than there is.
    const std::string text = counting(300000);
    for (Storage storage : {Storage::stored, Storage::zlib, Storage::gzip, Storage::brotli}) {
        SCOPED_TRACE(static_cast<int>(storage));
        // Brotli entries are version 10's.
        const Fixture f = open_files({entry("big.txt", to_bytes(text), storage)},
                                     storage == Storage::brotli ? 10 : 7);
        // Zero must give an empty result, 300000 is exactly the whole entry, and 400000 must give
        // the 300000 bytes that exist and no error.
        for (std::uint32_t limit : {0u, 1u, 70000u, 300000u, 400000u}) {
            const auto bytes = preview::read_entry_prefix(*f.archive, f.file("big.txt"), limit,
                                                          "Main/big.txt");
            const std::size_t expected = std::min<std::size_t>(limit, text.size());
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text.substr(0, expected))
                << "limit " << limit;
        }
    }
}

TEST(EntryPrefix, DamagedAndEncryptedEntriesThrowNamingTheEntry)
{
    // The entry still declares 5000 bytes of content, but its packed stream is replaced by the
    // first half of a good one, so inflating it in full runs out of input.
    FileSpec cut = entry("cut.txt", to_bytes(counting(5000)), Storage::zlib);
    cut.packed = encode(to_bytes(counting(5000)), Storage::zlib);
    cut.packed->resize(cut.packed->size() / 2);
    // Raw deflate is refused at a limit of 10 as well as for the whole entry. The cut zlib stream
    // differs: its first 100 bytes can still be read.
    FileSpec raw = entry("raw.txt", to_bytes(counting(5000)), Storage::raw_deflate);
    FileSpec secret = entry("secret.txt", to_bytes(counting(5000)), Storage::zlib);
    // The data stays a good zlib stream, so the refusal can come only from the encryption mark.
    secret.encryption = 1;
    FileSpec brotli_cut = entry("bcut.txt", to_bytes(counting(5000)), Storage::brotli);
    brotli_cut.packed = encode(to_bytes(counting(5000)), Storage::brotli);
    brotli_cut.packed->resize(brotli_cut.packed->size() / 2);
    FileSpec odd = entry("odd.txt", to_bytes(counting(5000)), Storage::brotli);
    // Overrides the kind that Brotli storage would be given, so the reader meets a number it has
    // no method for.
    odd.storage_kind = 7;
    const Fixture f = open_files({cut, raw, secret, brotli_cut, odd}, 10);

    struct Case {
        const char* name;
        std::uint32_t limit;
        const char* message;
    };
    // Decompression errors carry the path that the caller passed, such as Main/cut.txt, while the
    // encrypted and unknown-kind messages begin with the bare file name. The comparison is exact,
    // so a change of wording in the reader has to be made here too.
    const Case cases[] = {
        {"cut.txt", 5000, "Could not fully decompress data of Main/cut.txt"},
        {"raw.txt", 10, "Could not fully decompress data of Main/raw.txt"},
        {"raw.txt", 5000, "Could not fully decompress data of Main/raw.txt"}, // whole, one pass
        {"secret.txt", 10, "secret.txt is encrypted"},
        {"bcut.txt", 5000, "Could not fully decompress data of Main/bcut.txt"},
        {"odd.txt", 10, "odd.txt uses storage kind 7, which this program cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only runtime_error is caught: an exception of another kind escapes and fails the
            // test, and a normal return reaches ADD_FAILURE.
            preview::read_entry_prefix(*f.archive, f.file(c.name), c.limit,
                                       std::string("Main/") + c.name);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The start of a stream cut short is still there.
    EXPECT_EQ(preview::read_entry_prefix(*f.archive, f.file("cut.txt"), 100, "cut").size(), 100u);
}

TEST(MakePreview, ChoosesTheViewFromTheBytes)
{
    // One 4 x 4 DXT5 block: 16 bytes after the 128-byte DDS header. Cutting the copy to 130 bytes
    // leaves the header whole and 2 bytes of the block, so it is the pixels that are found short.
    const byte_buffer dds = make_dds("DXT5", 4, 4, {{rgb565_green, 0x40}});
    byte_buffer broken_dds = dds;
    broken_dds.resize(130);
    byte_buffer binary(3000);
    // Multiplying by 7 runs through all 256 byte values, zero and control characters included, so
    // the content cannot pass for text.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<unsigned char>(i * 7);
    // The length is given because the text holds zero bytes, at which a plain literal would end: 2
    // bytes of byte order mark and 2 for each letter.
    const std::string utf16("\xFF\xFEh\0i\0", 6);
    // Ten bytes over what a text preview keeps, so the cut and the reported total can be told
    // apart.
    const std::string big = counting(preview::max_text_bytes + 10);
    // In strings.ucs the literal is split after \xFE because the digit 7 would otherwise be read
    // as part of the hex escape. bad.png has the 8-byte PNG signature and 2 more bytes, enough to
    // be taken for a PNG but not enough for its header.
    const Fixture f = open_files({
        entry("notes.txt", to_bytes("line one\nline two\n"), Storage::zlib),
        entry("strings.txt", to_bytes(utf16), Storage::stored),
        entry("strings.ucs", to_bytes(std::string("\xFF\xFE" "7\0\t\0h\0i\0", 10)), Storage::stored),
        entry("big.lua", to_bytes(big), Storage::zlib),
        entry("data.bin", binary, Storage::zlib),
        entry("green.dds", dds, Storage::zlib),
        entry("broken.dds", broken_dds, Storage::stored),
        entry("bad.png", to_bytes(std::string("\x89PNG\r\n\x1a\n\0\0", 10)), Storage::stored),
    });

    preview_content p = preview::make_preview(*f.archive, f.file("notes.txt"), "Main/notes.txt");
    EXPECT_EQ(p.what, preview_content::kind::text);
    EXPECT_EQ(p.text, "line one\nline two\n");
    EXPECT_EQ(p.format, "UTF-8");
    EXPECT_FALSE(p.truncated);

    p = preview::make_preview(*f.archive, f.file("strings.txt"), "Main/strings.txt");
    EXPECT_EQ(p.what, preview_content::kind::text);
    // The byte order mark selects the encoding and does not show up in the text.
    EXPECT_EQ(p.text, "hi");
    EXPECT_EQ(p.format, "UTF-16LE");

    // A string table by its name: its entries, not its text.
    p = preview::make_preview(*f.archive, f.file("strings.ucs"), "Main/strings.ucs");
    EXPECT_EQ(p.what, preview_content::kind::string_table);
    EXPECT_EQ(p.strings.entries, (std::vector<formats::string_entry>{{7, "hi"}}));
    EXPECT_TRUE(p.problems.empty());

    p = preview::make_preview(*f.archive, f.file("big.lua"), "Main/big.lua");
    EXPECT_EQ(p.what, preview_content::kind::text);
    // The text is cut to the limit, while total_size below still gives the size of the whole
    // entry.
    EXPECT_EQ(p.text.size(), preview::max_text_bytes);
    EXPECT_TRUE(p.truncated);
    EXPECT_EQ(p.total_size, big.size());

    p = preview::make_preview(*f.archive, f.file("data.bin"), "Main/data.bin");
    EXPECT_EQ(p.what, preview_content::kind::hex);
    EXPECT_EQ(p.bytes, binary);

    p = preview::make_preview(*f.archive, f.file("green.dds"), "Main/green.dds");
    ASSERT_EQ(p.what, preview_content::kind::texture) << p.message;
    EXPECT_EQ(p.format, "DDS DXT5");
    EXPECT_EQ(p.size.width, 4u);
    // 4 x 4 pixels of 4 bytes make 64. Index 1 is the first pixel's green, which must widen from 6
    // bits to a full 255, and index 3 is its alpha, the 0x40 given to make_dds.
    ASSERT_EQ(p.pixels.pixels.size(), 64u);
    EXPECT_EQ(p.pixels.pixels[1], 255);
    EXPECT_EQ(p.pixels.pixels[3], 0x40);

    p = preview::make_preview(*f.archive, f.file("broken.dds"), "Main/broken.dds");
    EXPECT_EQ(p.what, preview_content::kind::message);
    EXPECT_EQ(p.message, "The texture is damaged: its pixels are cut short");

    p = preview::make_preview(*f.archive, f.file("bad.png"), "Main/bad.png");
    EXPECT_EQ(p.what, preview_content::kind::message);
    EXPECT_EQ(p.message, "The image is damaged: its PNG header cannot be read");

    // A directory passed in place of a file must end in a message too, not in a crash or an
    // exception.
    p = preview::make_preview(*f.archive, f.dir, "Main");
    EXPECT_EQ(p.what, preview_content::kind::message);
    EXPECT_EQ(p.message, "The archive holds no file content for Main");
}

// A chunk-file texture is read whole, even past the first 1 MiB, and described in this process;
// its pixels are left for the decoder process. One that cannot be described says why.
TEST(MakePreview, ChunkFileTexturesAreDescribedNotDecoded)
{
    chunk_test::rrtex_spec spec;
    spec.width = 2048;
    spec.height = 1024;
    std::uint32_t seed = 1;
    // Twelve levels go from 2048 x 1024 down to 1 x 1. The height reaches 1 a level before the
    // width does, so the max keeps it from becoming 0 at the last.
    for (unsigned level = 0; level < 12; ++level) {
        const std::uint32_t w = std::max(1u, 2048u >> level), h = std::max(1u, 1024u >> level);
        // BC7 stores 16 bytes for each 4 x 4 block, with sizes rounded up to whole blocks: level 0
        // takes 512 x 256 x 16 bytes, or 2 MiB, and the 1 x 1 level still takes 16 bytes.
        byte_buffer texels(std::size_t{(w + 3) / 4} * ((h + 3) / 4) * 16);
        for (unsigned char& b : texels) {
            // A generator with a fixed seed gives the same texels on each run, and its wrapping
            // multiplication is well defined on unsigned values. The top byte is taken because the
            // low bits of such a generator repeat after short cycles.
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(seed >> 24);
        }
        spec.levels.push_back(std::move(texels));
    }
    const byte_buffer texture = chunk_test::make_rrtex(spec);
    // Holds up the premise of the test: a smaller texture would not show that the read goes on
    // past the text limit.
    ASSERT_GT(texture.size(), preview::max_text_bytes);
    byte_buffer damaged = texture;
    damaged.resize(200);
    const Fixture f = open_files({
        entry("icon.rrtex", texture, Storage::zlib),
        entry("damaged.rrtex", damaged, Storage::stored),
        entry("not_a_texture.rrtex", to_bytes("plain text, whatever the name says"),
              Storage::stored),
    });

    preview_content p = preview::make_preview(*f.archive, f.file("icon.rrtex"), "Main/icon.rrtex");
    ASSERT_EQ(p.what, preview_content::kind::chunk_texture) << p.message;
    EXPECT_EQ(p.format, "BC7");
    EXPECT_EQ(p.texture.kind, "texture");
    EXPECT_EQ(p.texture.mip_count, 12u);
    EXPECT_EQ(p.size.width, 2048u);
    EXPECT_EQ(p.size.height, 1024u);
    // The complete file must come back, since the decoder process works from these bytes.
    EXPECT_EQ(p.bytes, texture);
    EXPECT_TRUE(p.pixels.pixels.empty());

    p = preview::make_preview(*f.archive, f.file("damaged.rrtex"), "Main/damaged.rrtex");
    EXPECT_EQ(p.what, preview_content::kind::message);
    // rfind from position 0 tests for a prefix; the rest of the message depends on what was found
    // wrong.
    EXPECT_EQ(p.message.rfind("The texture cannot be shown: ", 0), 0u) << p.message;

    p = preview::make_preview(*f.archive, f.file("not_a_texture.rrtex"),
                              "Main/not_a_texture.rrtex");
    // The extension alone does not make it a texture: without the chunk signature the bytes
    // decide, and these are text.
    EXPECT_EQ(p.what, preview_content::kind::text);
}

TEST(MakePreview, AnArchiveCutOnDiskIsReportedNotShown)
{
    TempDir dir;
    const std::string path = dir.path("cut.sga");
    const std::string text = counting(200000);
    ArchiveSpec recipe;
    const FileSpec t = entry("t.txt", to_bytes(text), Storage::stored);
    recipe.entry_points.push_back({.name = "Main", .root = DirSpec{.files = {t}}});
    const BuiltArchive built = build_archive(recipe);
    write_file(path, built);
    auto archive = open_archive(open_mapped_file(path.c_str()));
    // The entry is looked up before the file is cut, so only the reading of its content meets the
    // missing part.
    const void* file = find_file(*archive, find_directory(*archive, nullptr, {"Main"}), "t.txt");
    // The 200000 stored bytes now lie mostly beyond the end of the file. On POSIX systems touching
    // mapped pages past the end raises SIGBUS, which the preview must turn into a message instead
    // of dying.
    if (::truncate(path.c_str(), 1000) != 0) {
#ifdef _WIN32
        GTEST_SKIP() << "Windows refuses to cut a file while it is mapped";
#endif
        FAIL() << "could not cut " << path;
    }

    const preview_content p = preview::make_preview(*archive, file, "Main/t.txt");
    EXPECT_EQ(p.what, preview_content::kind::message);
    EXPECT_EQ(p.message, "The archive changed on disk while Main/t.txt was read");
}

} // namespace
