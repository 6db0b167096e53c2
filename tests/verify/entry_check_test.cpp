// One entry at a time: each kind of stream damage named, the same by the fast decoder and by
// zlib's streaming pass (Brotli's streaming decoder for Brotli entries), and in agreement with
// what extraction makes of the entry.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/core/core_test_util.h"
#include "verify/entry_check.h"

namespace {

using sga_test::byte_buffer;
using sga_test::FileSpec;
using sga_test::Storage;

// Gives the same bytes on every run, each from 0 to 250. The i / 13 term shifts the pattern as it
// goes: i = 13 gives 91 + 1 = 92.
byte_buffer content_of(std::size_t n)
{
    byte_buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>((i * 7 + i / 13) % 251);
    return out;
}

// Has to stay above n and entry_cases, which are built from it at start-up: objects in one source
// file are initialised in the order of their definitions.
const byte_buffer text = content_of(5000);

byte_buffer encoded(Storage storage, const byte_buffer& content = text)
{
    return sga_test::encode(content, storage);
}

// from_end counts from 1, the last byte. It must lie between 1 and the size, as 0 would point one
// past the end.
byte_buffer flipped(byte_buffer bytes, std::size_t from_end)
{
    bytes[bytes.size() - from_end] ^= 0x01;
    return bytes;
}

// keep must not exceed the size, or resize would add zero bytes and not cut.
byte_buffer cut(byte_buffer bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

byte_buffer with_tail(byte_buffer bytes, std::size_t extra)
{
    bytes.insert(bytes.end(), extra, 0xAB);
    return bytes;
}

// One entry and what both the checker and extraction should make of it. The two can differ: a
// wrong checksum is damage, yet the content still comes out.
struct EntryCase {
    const char* name;
    FileSpec file;
    std::optional<severity> level; // nothing: sound
    std::string problem_starts;    // the problem's text begins with this
    bool extracts;                 // extraction still gives content (it takes the first size bytes)

    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

// The record gets these packed bytes and this size whatever the content is, so a case can claim a
// size that its stream does not have.
FileSpec packed(byte_buffer bytes, std::uint32_t size = static_cast<std::uint32_t>(text.size()))
{
    return FileSpec{.name = "f", .content = text, .size = size, .packed = std::move(bytes)};
}

const auto n = static_cast<std::uint32_t>(text.size());

// Version 10 storage kind 3 (a Brotli stream) or 4 (a Brotli buffer) over these packed bytes.
FileSpec brotli(byte_buffer bytes, std::uint32_t size = n, std::uint8_t kind = 3)
{
    FileSpec file = packed(std::move(bytes), size);
    file.storage_kind = kind;
    return file;
}

byte_buffer damaged_brotli()
{
    // Keeps the first 8 bytes and overwrites the next 16, so decoding begins properly and fails
    // inside the stream. The encoded text must be at least 24 bytes long.
    byte_buffer bytes = encoded(Storage::brotli);
    for (std::size_t i = 8; i < 24; ++i)
        bytes[i] = 0xFF;
    return bytes;
}

// A zlib stream ends with its 4-byte Adler-32, a gzip stream with a 4-byte CRC-32 and then a
// 4-byte length. Counted from the end, 1 is thus in the Adler-32, 5 the last byte of the gzip
// CRC-32 and 4 the first of the length. Sizes of n - 1 and n + 1 claim 4999 and 5001 bytes for a
// stream of 5000. An offset of 1u << 30 is 1 GiB, far beyond these small archives.
const EntryCase entry_cases[] = {
    {"SoundZlib", {.name = "f", .content = text, .storage = Storage::zlib}, {}, "", true},
    {"SoundGzip", {.name = "f", .content = text, .storage = Storage::gzip}, {}, "", true},
    {"SoundStored", {.name = "f", .content = text}, {}, "", true},
    {"EmptyStreamOfSizeZero", packed(encoded(Storage::zlib, {}), 0), {}, "", true},
    {"FlippedAdler32", packed(flipped(encoded(Storage::zlib), 1)), severity::damage,
     "the stream's Adler-32 does not match", true},
    {"FlippedGzipCrc", packed(flipped(encoded(Storage::gzip), 5)), severity::damage,
     "the stream's CRC-32 does not match", true},
    {"WrongGzipLength", packed(flipped(encoded(Storage::gzip), 4)), severity::damage,
     "the stream's length field does not match", true},
    {"CutBeforeTheEnd", packed(cut(encoded(Storage::zlib), 40)), severity::damage,
     "Could not fully decompress data: the stream is cut off after", false},
    {"CutInTheChecksum", packed(cut(encoded(Storage::zlib), encoded(Storage::zlib).size() - 2)),
     severity::damage, "the stream is cut off before its end and checksum", true},
    {"LongerThanSize", packed(encoded(Storage::zlib), n - 1), severity::damage,
     "the stream holds more than its size of 4999 bytes", true},
    {"ShorterThanSize", packed(encoded(Storage::zlib), n + 1), severity::damage,
     "Could not fully decompress data: the stream ends after 5000 of 5001 bytes", false},
    {"RawDeflate", packed(encoded(Storage::raw_deflate)), severity::damage,
     "Could not fully decompress data: the stream is damaged after 0 of 5000 bytes", false},
    {"TrailingBytes", packed(with_tail(encoded(Storage::zlib), 3)), severity::warning,
     "3 bytes follow the end of the stream", true},
    {"GzipTrailingByte", packed(with_tail(encoded(Storage::gzip), 1)), severity::warning,
     "1 byte follows the end of the stream", true},
    {"CompressedPastTheEnd",
     {.name = "f", .content = text, .storage = Storage::zlib, .data_offset = 1u << 30},
     severity::damage, "Could not fully decompress data: its packed bytes lie outside", false},
    {"StoredPastTheEnd", {.name = "f", .content = text, .data_offset = 1u << 30}, severity::damage,
     "Could not map its stored bytes: they lie outside the archive", false},

    {"SoundBrotliStream", brotli(encoded(Storage::brotli)), {}, "", true},
    {"SoundBrotliBuffer", brotli(encoded(Storage::brotli), n, 4), {}, "", true},
    {"EmptyBrotliOfSizeZero", brotli(encoded(Storage::brotli, {}), 0), {}, "", true},
    {"BrotliCutBeforeTheEnd", brotli(cut(encoded(Storage::brotli), 40)), severity::damage,
     "Could not fully decompress data: the stream is cut off after", false},
    {"BrotliShorterThanTheEntry", brotli(encoded(Storage::brotli), n + 10), severity::damage,
     "Could not fully decompress data: the stream ends after 5000 of 5010 bytes", false},
    {"BrotliLongerThanTheEntry", brotli(encoded(Storage::brotli), n - 10), severity::damage,
     "the stream holds more than its size of 4990 bytes", true},
    {"BrotliDamaged", brotli(damaged_brotli()), severity::damage,
     "Could not fully decompress data: the stream is damaged after", false},
    {"BytesAfterTheBrotliStream", brotli(with_tail(encoded(Storage::brotli), 3)),
     severity::warning, "3 bytes follow the end of the stream", true},
    {"UnknownStorageKind", brotli(encoded(Storage::brotli), n, 7), severity::damage,
     "uses storage kind 7, which this program cannot read", false},
};

class EntryCheck : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryCheck, NamesTheDamageAlikeOnBothPathsAndAgreesWithExtraction)
{
    const EntryCase& c = GetParam();
    sga_test::ArchiveSpec recipe;
    // Storage kinds are version 10's.
    recipe.version = c.file.storage_kind ? 10 : 7;
    recipe.entry_points.push_back({"Main", {.files = {c.file}}});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    // The first directory below the null root is the entry point Main, which holds the single
    // file.
    const void* item = core_test::find_file(*archive, archive->directories(nullptr).at(0), "f");
    const entry_location location = *archive->locate(item);

    // The default takes the fast decoder; a tiny limit sends everything through zlib, as
    // entries larger than the buffer go.
    entry_checker fast;
    entry_checker streaming(16);
    // Both checkers face the same expectations, so a problem that only one of them finds, or words
    // differently at the start, fails here.
    for (entry_checker* checker : {&fast, &streaming}) {
        const std::optional<problem> found = checker->check(*archive->archive_file(), location);
        // Must stop the test on failure: the lines below read c.level, which is empty for a sound
        // entry.
        ASSERT_EQ(found.has_value(), c.level.has_value())
            << (found ? found->text : std::string("sound"));
        if (found) {
            EXPECT_EQ(found->level, *c.level);
            // Compares as much as the case spells out, since some texts go on with byte counts
            // that the table leaves open.
            EXPECT_EQ(found->text.substr(0, c.problem_starts.size()), c.problem_starts)
                << found->text;
        }
    }

    // Extraction fails to inflate, or to map stored bytes, exactly where the test says so.
    bool extracted = false;
    // Extraction can fail in two ways: an exception while opening, or a null pointer when the
    // content is mapped. Only std::runtime_error counts as such a failure; any other exception
    // fails the test.
    try {
        const std::shared_ptr<File> content = archive->open_file(item);
        // An empty entry counts as extracted once it opens, with no mapping asked for.
        extracted = content->size() == 0 ||
                    content->map(0, static_cast<std::uint32_t>(content->size())) != nullptr;
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(extracted, c.extracts);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryCheck, ::testing::ValuesIn(entry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryCheck, EncryptedEntriesAreNotTested)
{
    sga_test::ArchiveSpec recipe;
    recipe.version = 10;
    // The packed bytes are an ordinary zlib stream, so it is the record's encryption field alone
    // that keeps the entry from being tested.
    recipe.entry_points.push_back(
        {"Main", {.files = {{.name = "f", .content = text, .storage = Storage::zlib,
                             .encryption = 1}}}});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    const void* item = core_test::find_file(*archive, archive->directories(nullptr).at(0), "f");
    entry_checker checker;
    // Compares the whole problem, level included: an entry that was not tested is a warning and
    // not damage.
    EXPECT_EQ(checker.check(*archive->archive_file(), *archive->locate(item)),
              (problem{"encrypted: not tested", severity::warning}));
}

// A stream far larger than the buffer, streamed in windows, still finds a flipped checksum.
TEST(EntryCheck, LargeStreamsAreCheckedInWindows)
{
    const byte_buffer big = content_of(3u << 20);
    // The second byte from the end lies in the Adler-32, so all 3 MiB inflate properly and the
    // mismatch can show only once the last window is done.
    byte_buffer stream = flipped(sga_test::encode(big, Storage::zlib), 2);
    sga_test::ArchiveSpec recipe;
    recipe.version = 9;
    recipe.entry_points.push_back(
        {"Main", {.files = {{.name = "f", .content = big,
                             .size = static_cast<std::uint32_t>(big.size()),
                             .packed = stream}}}});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    const void* item = core_test::find_file(*archive, archive->directories(nullptr).at(0), "f");
    // With a limit of 4096 bytes the content is 768 times larger than the buffer.
    entry_checker checker(4096);
    const std::optional<problem> found =
        checker.check(*archive->archive_file(), *archive->locate(item));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "the stream's Adler-32 does not match its content");
}

// The record's CRC-32 covers every packed byte, those after the stream's end too, which the
// streaming decoder never reads when they fill windows of their own.
TEST(EntryCheck, PackedCrcsCoverBytesAfterTheStream)
{
    // 5 MiB, or 5242880 bytes, behind a stream of a few thousand at most, so that nearly all the
    // packed bytes lie after its end.
    const std::size_t tail = 5u << 20;
    sga_test::ArchiveSpec recipe;
    recipe.version = 10;
    recipe.entry_points.push_back({"Main", {.files = {brotli(with_tail(encoded(Storage::brotli),
                                                                       tail))}}});
    const auto archive = core_test::open_built(sga_test::build_archive(recipe));
    const void* item = core_test::find_file(*archive, archive->directories(nullptr).at(0), "f");
    entry_checker streaming(16);
    // verify gives the outcome of the CRC-32 next to the problem, where check gives the problem
    // alone.
    const entry_verdict verdict = streaming.verify(*archive->archive_file(), *archive->locate(item));
    ASSERT_TRUE(verdict.found);
    EXPECT_EQ(verdict.found->text, std::to_string(tail) + " bytes follow the end of the stream");
    // A match is possible only if the tail was read into the CRC-32 as well, although the decoder
    // had no use for it.
    EXPECT_EQ(verdict.crc, crc_result::match);
}

// A byte changed inside a Brotli stream may still decode, as Brotli carries no checksum of its
// own: the record's CRC-32 over the packed bytes is what catches it. Bytes that do not compress
// are kept as they are inside the stream, so a change there always decodes.
TEST(EntryCheck, BrotliChangesAreCaughtByTheRecordsCrc)
{
    byte_buffer noise(5000);
    std::uint32_t x = 99;
    // x carries over from byte to byte, and its unsigned arithmetic wraps at 32 bits. The top byte
    // is used because the low bits of such a generator repeat quickly. From 99 the first x is
    // 1873839200, which gives 111.
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
    sga_test::ArchiveSpec recipe;
    recipe.version = 10;
    recipe.entry_points.push_back({"Main", {.files = {{.name = "f", .content = noise,
                                                       .storage = Storage::brotli}}}});
    sga_test::BuiltArchive built = sga_test::build_archive(recipe);
    // Captures built by reference and opens the archive anew on each call, so the second call sees
    // the byte changed in between.
    const auto verdict = [&] {
        const auto archive = core_test::open_built(built);
        const void* item = core_test::find_file(*archive, archive->directories(nullptr).at(0), "f");
        return entry_checker().verify(*archive->archive_file(), *archive->locate(item));
    };
    const entry_verdict sound = verdict();
    EXPECT_FALSE(sound.found);
    EXPECT_EQ(sound.crc, crc_result::match);
    EXPECT_EQ(sound.stored_crc, built.file_crcs[0]);

    // About the middle of the 5000 noise bytes, well away from the framing at either end of the
    // stream.
    built.bytes.at(built.file_data[0] + 2500) ^= 0x01;
    const entry_verdict changed = verdict();
    // The decoder has nothing to object to, so the mismatch below is the only sign of the change.
    EXPECT_FALSE(changed.found);
    EXPECT_EQ(changed.crc, crc_result::mismatch);
    // The flip touched the packed data and not the record, so the stored value stays and just the
    // computed one moves.
    EXPECT_EQ(changed.stored_crc, built.file_crcs[0]);
    EXPECT_NE(changed.computed_crc, changed.stored_crc);
}

} // namespace
