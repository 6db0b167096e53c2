// Entry content: stored windows, inflated copies, their bounds and their lifetimes.
#include <gtest/gtest.h>

#include <zlib.h>

#include "archive/entry_content.h"
#include "core_test_util.h"

namespace {

using namespace core_test;
using sga_test::ArchiveSpec;
using sga_test::byte_buffer;
using sga_test::DirSpec;
using sga_test::FileSpec;
using sga_test::Storage;

// Checks what an archive's entries yield when opened: stored and compressed data, damaged streams,
// range limits and object lifetimes. Most tests build a one-file archive in memory from a recipe,
// open it, find the file under entry point "E" and compare its bytes, or the message of the
// exception thrown, with an expected string. The parameterised suites repeat this per archive
// version or per decoder. Brotli entries, streams above 16 MiB and wrapping 32-bit offsets have
// tests of their own, which build their archives directly because they need another version,
// several files or patched fields.
std::string pattern(std::size_t n)
{
    std::string s;
    // Since 7 and 26 share no factor, 13 neighbouring letters all differ, and i / 13 shifts the
    // sequence by one at each block of 13. Position 0 gives 'a', 1 gives 'h', and 13 gives (91 +
    // 1) % 26 = 14, 'o'. The text first repeats after 169 characters, so bytes taken from a
    // slightly wrong offset do not match.
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
    return s;
}

class Content : public testing::TestWithParam<unsigned> {
protected:
    unsigned v() const { return GetParam(); }

    // An archive whose entry point "E" holds exactly this one file.
    std::shared_ptr<Archive> one_file(const FileSpec& file) const
    {
        ArchiveSpec recipe;
        recipe.version = v();
        DirSpec root;
        root.files.push_back(file);
        recipe.entry_points.push_back({"E", root});
        return open_built(sga_test::build_archive(recipe));
    }
    // Relies on "E" holding at least one file, as one_file arranges. The null start item stands
    // for the root, whose children are the entry points.
    static const void* the_file(const Archive& archive)
    {
        return archive.files(find_directory(archive, nullptr, {"E"})).first;
    }
    // The content of the one file, or the message of the exception that opening it throws.
    std::string content_or_error(const FileSpec& file) const
    {
        auto archive = one_file(file);
        // Both opening and reading stay inside the try, so a failure in either step becomes a
        // string that a table row can expect.
        try {
            std::shared_ptr<File> content = archive->open_file(the_file(*archive));
            // A null result gets a text of its own because "" is already the right answer for an
            // empty file.
            if (!content)
                return "<no content>";
            return read_all(*content);
        } catch (const std::runtime_error& e) {
            // The prefix keeps a message apart from content; the expected strings in the tables
            // carry the same one.
            return std::string("error: ") + e.what();
        }
    }
};

TEST_P(Content, StoredAndCompressedEntriesGiveTheirBytes)
{
    const std::string text = pattern(5000);
    const std::string error = "error: Could not fully decompress data";
    const byte_buffer zlib = sga_test::encode(sga_test::to_bytes(text), Storage::zlib);
    const std::uint32_t n = static_cast<std::uint32_t>(text.size());
    // The whole stream stays intact here; the 50 extra bytes only make the packed size larger than
    // the stream.
    byte_buffer trailing_bytes = zlib;
    trailing_bytes.insert(trailing_bytes.end(), 50, 0x5A);
    byte_buffer bad_adler = zlib;
    // A zlib stream ends with its Adler-32 checksum, so flipping the last byte spoils the checksum
    // and leaves the deflate data alone.
    bad_adler.back() ^= 0xFF;
    byte_buffer bad_crc = sga_test::encode(sga_test::to_bytes(text), Storage::gzip);
    // A gzip stream ends with a 4-byte CRC-32 and a 4-byte length. The byte 8 from the end is
    // therefore the first of the CRC.
    bad_crc[bad_crc.size() - 8] ^= 0xFF;
    struct Case {
        const char* label;
        FileSpec file;
        std::string expected;
    };
    // Rows with .packed give the raw packed bytes and state the size by hand; the others have
    // .content encoded for them. The recorded size decides the answer: from 5000 bytes, size 100
    // yields the first 100, while 5001 is an error. Equal packed and full sizes mean stored, so
    // that row gets the zlib stream itself back.
    const Case cases[] = {
        {"stored", {.name = "f", .content = sga_test::to_bytes(text)}, text},
        {"zlib", {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::zlib},
         text},
        {"gzip", {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::gzip},
         text},
        {"zlib taken to a smaller size",
         {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::zlib, .size = 100},
         text.substr(0, 100)},
        {"gzip taken to a smaller size",
         {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::gzip, .size = 100},
         text.substr(0, 100)},
        {"zlib followed by other bytes", {.name = "f", .size = n, .packed = trailing_bytes},
         text},
        // Only the first `size` bytes are taken: the trailer after them is never examined.
        {"zlib with a wrong checksum", {.name = "f", .size = n, .packed = bad_adler}, text},
        {"gzip with a wrong checksum", {.name = "f", .size = n, .packed = bad_crc}, text},
        {"zlib short of its size",
         {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::zlib,
          .size = n + 1},
         error},
        {"zlib stream cut in half",
         {.name = "f", .size = n, .packed = byte_buffer(zlib.begin(), zlib.begin() + zlib.size() / 2)},
         error},
        {"raw deflate without a header",
         {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::raw_deflate},
         error},
        {"not a stream at all", {.name = "f", .size = 10, .packed = byte_buffer(30, 0xAB)}, error},
        {"size 0 with packed bytes: nothing inflated",
         {.name = "f", .size = 0, .packed = byte_buffer(30, 0xAB)}, ""},
        {"both sizes 0", {.name = "f"}, ""},
        {"packed equals size: a zlib stream served as stored",
         {.name = "f", .size = static_cast<std::uint32_t>(zlib.size()), .packed = zlib},
         std::string(zlib.begin(), zlib.end())},
        {"packed bytes past the end of the file",
         {.name = "f", .content = sga_test::to_bytes(text), .storage = Storage::zlib,
          .data_offset = 1u << 30},
         error},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(content_or_error(c.file), c.expected) << c.label;
}

TEST_P(Content, ContentSizeIsTheEntrySize)
{
    for (Storage storage : {Storage::stored, Storage::zlib}) {
        // 777 equal bytes shrink under zlib, so reporting the packed size by mistake would show up
        // here.
        auto archive = one_file({.name = "f", .content = byte_buffer(777, 1), .storage = storage});
        EXPECT_EQ(archive->open_file(the_file(*archive))->size(), 777u);
    }
}

// Stored and inflated content must obey the same range rules, so both kinds go through identical
// checks.
TEST_P(Content, MapStaysWithinTheContent)
{
    for (Storage storage : {Storage::stored, Storage::zlib}) {
        const std::string text = pattern(1000);
        auto archive = one_file({.name = "f", .content = sga_test::to_bytes(text),
                                 .storage = storage});
        std::shared_ptr<File> content = archive->open_file(the_file(*archive));
        const std::uint32_t n = 1000;
        ASSERT_TRUE(content->map(0, n)) << static_cast<int>(storage);
        const shared_bytes middle = content->map(10, 20);
        ASSERT_TRUE(middle);
        EXPECT_EQ(std::string(middle->begin, middle->end), text.substr(10, 20));
        // An empty range exactly at the end is valid: it is non-null but has no bytes. A null
        // result is kept for refused ranges.
        const shared_bytes at_end = content->map(n, 0);
        ASSERT_TRUE(at_end);
        EXPECT_TRUE(at_end->empty());
        EXPECT_FALSE(content->map(n, 1));
        // Offset 1 is fine by itself, but 1 + 1000 ends at 1001, one byte past the content.
        EXPECT_FALSE(content->map(1, n));
        // Added in 64 bits, this offset and length wrap round to 1, which is below 1000. A bounds
        // check that merely compares the sum with the size would accept the range.
        EXPECT_FALSE(content->map(0xFFFFFFFFFFFFFFFFull, 2));
        // Even an empty range is refused once its offset lies beyond the end.
        EXPECT_FALSE(content->map(n + 1, 0));
    }
}

// A stored entry needs no decoding, so its bad position does not stop it from opening. The size
// still comes from the record, and the missing bytes show only when a range is mapped. A
// compressed entry placed the same way gives the decompression error instead.
TEST_P(Content, StoredEntryPastTheEndOpensButMapsNothing)
{
    auto archive = one_file({.name = "f", .content = byte_buffer(10, 7), .data_offset = 1u << 30});
    std::shared_ptr<File> content = archive->open_file(the_file(*archive));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), 10u);
    EXPECT_FALSE(content->map(0, 10));
    EXPECT_FALSE(content->map(0, 1));
}

TEST_P(Content, NonFilesHaveNoContent)
{
    auto archive = open_built(sga_test::build_archive(sample_spec(v())));
    const void* main = find_directory(*archive, nullptr, {"Main"});
    const void* data = find_directory(*archive, main, {"data"});
    // The cast gives the braced list a single element type; a bare nullptr beside const void*
    // pointers would not compile. Each of these items must give null, not an exception.
    for (const void* item : {static_cast<const void*>(nullptr), main, data, corrupt_item})
        EXPECT_EQ(archive->open_file(item), nullptr);
}

// locate names the packed bytes that open_file reads: same place, same sizes, for either kind.
TEST_P(Content, LocateGivesThePackedBytesOfFilesOnly)
{
    const std::string text = pattern(3000);
    for (Storage storage : {Storage::stored, Storage::zlib, Storage::gzip}) {
        ArchiveSpec recipe;
        recipe.version = v();
        DirSpec root;
        root.files.push_back({.name = "f", .content = sga_test::to_bytes(text), .storage = storage});
        recipe.entry_points.push_back({"E", root});
        // The built archive is kept, unlike in one_file, because file_data records where the
        // writer put the packed bytes.
        const sga_test::BuiltArchive built = sga_test::build_archive(recipe);
        auto archive = open_built(built);
        const void* entry = find_directory(*archive, nullptr, {"E"});

        const std::optional<entry_location> where = archive->locate(the_file(*archive));
        ASSERT_TRUE(where);
        // Encoding the same text again gives the bytes expected in the archive, which works only
        // while the encoder is deterministic.
        const byte_buffer packed = sga_test::encode(sga_test::to_bytes(text), storage);
        EXPECT_EQ(where->offset, built.file_data[0]);
        EXPECT_EQ(where->packed_size, packed.size());
        EXPECT_EQ(where->size, text.size());
        EXPECT_EQ(where->stored(), storage == Storage::stored);
        EXPECT_FALSE(where->encrypted);
        // This maps the archive file itself, not the entry's content, so compressed kinds must
        // show their packed form here.
        const shared_bytes bytes = archive->archive_file()->map(where->offset, where->packed_size);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(byte_buffer(bytes->begin, bytes->end), packed);

        for (const void* item : {static_cast<const void*>(nullptr), entry, corrupt_item})
            EXPECT_FALSE(archive->locate(item));
    }
}

TEST_P(Content, RangesOutliveTheirContentAndArchive)
{
    const std::string text = pattern(3000);
    for (Storage storage : {Storage::stored, Storage::zlib}) {
        auto archive = one_file({.name = "f", .content = sga_test::to_bytes(text),
                                 .storage = storage});
        std::shared_ptr<File> content = archive->open_file(the_file(*archive));
        shared_bytes bytes = content->map(100, 2000);
        ASSERT_TRUE(bytes);
        // With content and archive both released, the range is the last handle the test holds, so
        // it alone must keep its memory alive. This applies to a window of the archive's data as
        // well as to an inflated copy.
        content.reset();
        archive.reset();
        EXPECT_EQ(std::string(bytes->begin, bytes->end), text.substr(100, 2000));
    }
}

TEST_P(Content, ContentOutlivesTheArchive)
{
    const std::string text = pattern(3000);
    for (Storage storage : {Storage::stored, Storage::gzip}) {
        auto archive = one_file({.name = "f", .content = sga_test::to_bytes(text),
                                 .storage = storage});
        std::shared_ptr<File> content = archive->open_file(the_file(*archive));
        // Reading starts only after the archive is gone, so the content object must hold
        // everything it needs by itself.
        archive.reset();
        EXPECT_EQ(read_all(*content), text);
    }
}

TEST_P(Content, EveryOpenInflatesAFreshCopy)
{
    auto archive = one_file({.name = "f", .content = sga_test::to_bytes(pattern(64)),
                             .storage = Storage::zlib});
    // Each File is a temporary that dies at the end of its statement, while its range lives on.
    // Range a must still be held when b is made; otherwise the allocator could reuse the address
    // and the pointer comparison would prove nothing.
    const shared_bytes a = archive->open_file(the_file(*archive))->map(0, 64);
    const shared_bytes b = archive->open_file(the_file(*archive))->map(0, 64);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->begin, b->begin);
    EXPECT_EQ(std::string(a->begin, a->end), std::string(b->begin, b->end));
}

// Version 10's Brotli kinds (3, a stream; 4, a buffer) decode to their size as zlib entries
// inflate, with the same message for every kind of damage; a kind past them is refused by name.
TEST(BrotliEntry, DecodesAndFailsAsZlibEntriesDo)
{
    const byte_buffer text = sga_test::to_bytes(pattern(70000));
    const byte_buffer stream = sga_test::encode(text, Storage::brotli);
    const auto n = static_cast<std::uint32_t>(text.size());
    const std::string error = "error: Could not fully decompress data";
    byte_buffer cut = stream;
    cut.resize(stream.size() / 2);
    byte_buffer longer = stream;
    longer.insert(longer.end(), 5, 0);
    struct brotli_case {
        const char* what;
        FileSpec file;
        std::string expected;
    };
    // Rows without a storage_kind get kind 3 in the loop below. Unlike the stored rule tested
    // above, equal packed and full sizes do not bypass decoding: n bytes of 'x' must fail as a
    // damaged stream.
    const brotli_case cases[] = {
        {"stream", {.content = text, .storage = Storage::brotli}, std::string(pattern(70000))},
        {"buffer", {.content = text, .storage = Storage::brotli, .storage_kind = 4},
         std::string(pattern(70000))},
        {"empty", {.content = {}, .storage = Storage::brotli}, ""},
        {"first bytes of a longer stream", {.size = n - 7, .packed = stream}, pattern(n - 7)},
        {"bytes after the stream", {.size = n, .packed = longer}, pattern(n)},
        {"stream shorter than the entry", {.size = n + 1, .packed = stream}, error},
        {"cut stream", {.size = n, .packed = cut}, error},
        {"no packed bytes", {.size = n, .packed = byte_buffer{}}, error},
        {"equal sizes are still Brotli", {.size = n, .packed = byte_buffer(n, 'x')}, error},
        {"unknown kind", {.content = text, .storage = Storage::brotli, .storage_kind = 9},
         "error: f.bin uses storage kind 9, which this program cannot read"},
    };
    // Taken by value because the loop fills in the name and the kind. The name matters, as the
    // unknown-kind message quotes it.
    for (brotli_case c : cases) {
        c.file.name = "f.bin";
        if (!c.file.storage_kind)
            c.file.storage_kind = 3;
        ArchiveSpec recipe{.version = 10, .entry_points = {{"E", DirSpec{.files = {c.file}}}}};
        auto archive = open_built(sga_test::build_archive(recipe));
        const void* item = archive->files(find_directory(*archive, nullptr, {"E"})).first;
        std::string got;
        try {
            got = read_all(*archive->open_file(item));
        } catch (const std::runtime_error& e) {
            got = std::string("error: ") + e.what();
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing two 70000-character strings;
        // the first 80 characters are shown instead.
        EXPECT_TRUE(got == c.expected) << c.what << ": " << got.substr(0, 80);
    }
}

// Packed streams above 16 MiB are inflated a window at a time; the answers must be those of
// one pass over the whole stream, for zlib and Brotli alike. Bytes that do not compress, and a
// level 0 zlib stream, keep the fixture quick to make.
class LargeCompressedEntry : public testing::TestWithParam<Storage> {};

TEST_P(LargeCompressedEntry, WindowedInflationAnswersAsOnePass)
{
    std::string text(20u << 20, '\0');
    std::uint32_t x = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The top
    // byte is used because the low bits of such a generator repeat quickly. The first step leaves
    // x at 3554416254, whose top byte is 211.
    for (char& c : text)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const byte_buffer content = sga_test::to_bytes(text);
    const bool brotli = GetParam() == Storage::brotli;
    byte_buffer packed;
    if (brotli) {
        packed = sga_test::encode(content, Storage::brotli);
    } else {
        // compressBound gives room enough for the worst case. packed_length enters compress2 as
        // the capacity and returns as the length written, to which the buffer is then cut.
        packed.resize(compressBound(static_cast<uLong>(content.size())));
        uLongf packed_length = static_cast<uLongf>(packed.size());
        ASSERT_EQ(compress2(packed.data(), &packed_length, content.data(),
                            static_cast<uLong>(content.size()), 0),
                  Z_OK);
        packed.resize(packed_length);
    }
    // Guards the premise of the test: a smaller stream would not reach the windowed path, and the
    // cases below would pass without exercising it.
    ASSERT_GT(packed.size(), 16u << 20);

    const auto size = static_cast<std::uint32_t>(content.size());
    const auto packed_size = static_cast<std::uint32_t>(packed.size());
    const std::string error = "error: Could not fully decompress data";
    struct entry_case {
        const char* what;
        std::uint32_t size, packed_size;
        std::string expected;
    };
    // The recorded sizes vary while the packed bytes stay the same. Claiming 100 packed bytes too
    // many is an error even though only 1000 bytes of content are wanted; claiming 1000 too few
    // cuts off data the full size needs.
    const entry_case cases[] = {
        {"whole stream", size, packed_size, text},
        {"first bytes of a longer stream", size - 5, packed_size, text.substr(0, size - 5)},
        {"stream shorter than the entry", size + 1, packed_size, error},
        {"packed bytes running past the file", 1000, packed_size + 100, error},
        {"stream cut short", size, packed_size - 1000, error},
    };
    for (const entry_case& c : cases) {
        FileSpec file{.name = "big.bin", .content = content, .size = c.size,
                      .packed_size = c.packed_size, .packed = packed};
        if (brotli)
            file.storage_kind = 3;
        // Brotli needs version 10, where the storage kind names the decoder; the zlib run uses
        // version 7 and sets no kind.
        ArchiveSpec recipe{.version = brotli ? 10u : 7u,
                           .entry_points = {{"E", DirSpec{.files = {file}}}}};
        auto archive = open_built(sga_test::build_archive(recipe));
        const void* item = archive->files(find_directory(*archive, nullptr, {"E"})).first;
        std::string got;
        try {
            got = read_all(*archive->open_file(item));
        } catch (const std::runtime_error& e) {
            got = std::string("error: ") + e.what();
        }
        EXPECT_TRUE(got == c.expected) << c.what << ": " << got.substr(0, 60);

        // Streamed a window at a time on a thread of its own: the same answer.
        std::string streamed;
        // Goes from locate straight to the packed bytes, without open_file. The callback may have
        // appended some windows before an error is thrown, so the handler replaces the partial
        // text rather than adding to it.
        try {
            const entry_location where = *archive->locate(item);
            EXPECT_TRUE(stream_entry_content(
                archive->archive_file(), where.offset, where.packed_size, where.size,
                where.storage(),
                [&](const unsigned char* bytes, std::size_t length) {
                    streamed.append(reinterpret_cast<const char*>(bytes), length);
                }));
        } catch (const std::runtime_error& e) {
            streamed = std::string("error: ") + e.what();
        }
        EXPECT_TRUE(streamed == c.expected) << "streamed, " << c.what << ": "
                                            << streamed.substr(0, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(AllVersions, Content, testing::ValuesIn(all_versions), version_name);
INSTANTIATE_TEST_SUITE_P(Decoders, LargeCompressedEntry,
                         testing::Values(Storage::zlib, Storage::brotli),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return info.param == Storage::brotli ? "Brotli" : "Zlib";
                         });

// In versions 2 to 7 the entry's offset is the header's data_offset plus the record's, formed in
// 32 bits; a sum above 4 GiB wraps around.
class ThirtyTwoBitOffsets : public testing::TestWithParam<unsigned> {};

TEST_P(ThirtyTwoBitOffsets, DataOffsetSumWrapsAround)
{
    const unsigned v = GetParam();
    ArchiveSpec recipe;
    recipe.version = v;
    DirSpec root;
    root.files.push_back({.name = "a", .content = sga_test::to_bytes("first entry")});
    root.files.push_back({.name = "b", .content = sga_test::to_bytes("second entry"),
                          .storage = Storage::zlib});
    recipe.entry_points.push_back({"E", root});
    sga_test::BuiltArchive a = sga_test::build_archive(recipe);

    // This is 2^32 - 0x1000, so adding 0x1000 to each record brings the sum back to the real
    // place. For data at 0x200 the record holds 0x1200, and the sum 0x100000200 keeps 0x200 in 32
    // bits.
    const std::uint32_t header_data_offset = 0xFFFFF000u;
    a.put_u32(a.layout.data_offset_field, header_data_offset);
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        // header + record == 2^32 + the real place
        const std::uint32_t record = static_cast<std::uint32_t>(a.file_data[i]) + 0x1000u;
        a.put_u32(a.in_data_header(a.files[i]) + a.layout.file_data_offset, record);
    }
    // Opened only after the header and both records are patched; changing just one side would
    // point the entries at the wrong bytes.
    auto archive = open_built(a);
    const void* entry = find_directory(*archive, nullptr, {"E"});
    EXPECT_EQ(read_all(*archive->open_file(find_file(*archive, entry, "a"))), "first entry");
    // The second entry is compressed, so the wrapped offset is checked for inflated data as well
    // as for a stored window.
    EXPECT_EQ(read_all(*archive->open_file(find_file(*archive, entry, "b"))), "second entry");
}

INSTANTIATE_TEST_SUITE_P(Versions2To7, ThirtyTwoBitOffsets, testing::Values(2u, 4u, 5u, 6u, 7u),
                         version_name);

} // namespace
