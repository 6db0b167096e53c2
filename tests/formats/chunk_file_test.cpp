// The chunk container: every header version, the tree as stored, and damage reported where it is
// instead of trusted.
#include <gtest/gtest.h>

#include <span>

#include "formats/chunk_file.h"
#include "formats/format_error.h"
#include "testsupport/chunk_writer.h"

using namespace chunk_test;
using formats::chunk_kind;

namespace {

// A view and not a copy. The data of the chunks read from it points into the same buffer, so the
// buffer has to outlive any use of that data.
std::span<const unsigned char> bytes_of(const byte_buffer& b) { return {b.data(), b.size()}; }

byte_buffer payload(std::size_t n, unsigned char fill = 0xAB) { return byte_buffer(n, fill); }

// The texture layout: a folder with an empty DATA DATA and a named folder inside.
std::vector<chunk_spec> texture_like_tree(std::size_t p)
{
    // The name has 21 characters and is stored with a terminating zero, so it takes 22 bytes. The
    // tests below use that number when they add up sizes.
    return {folder_chunk("TSET", 1,
                         {data_chunk("DATA", 4, {}),
                          folder_chunk("TXTR", 2, {data_chunk("TMAN", 2, payload(p))},
                                       "ui\\icons\\example_icon")})};
}

} // namespace

TEST(ChunkFile, ReadsTheTreeAsStoredInEveryContainerVersion)
{
    for (const unsigned version : {1u, 3u, 4u}) {
        SCOPED_TRACE(version);
        const byte_buffer file = make_chunk_file(texture_like_tree(10), version);
        const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(file));
        EXPECT_EQ(tree.version, version);
        EXPECT_EQ(tree.second_word, 1u);
        EXPECT_TRUE(tree.problems.empty());
        // Version 3 has eight more bytes in each chunk header, 28 instead of 20, and twelve more
        // in the container header, 36 instead of 24.
        const std::size_t header = version == 3 ? 28 : 20;
        EXPECT_EQ(tree.header_size, version == 3 ? 36u : 24u);
        ASSERT_EQ(tree.chunks.size(), 1u);
        const formats::chunk& set = tree.chunks[0];
        EXPECT_EQ(set.label(), "FOLD TSET");
        EXPECT_EQ(set.offset, tree.header_size);
        // (header + 0) + (header + 22 + (header + 10)): children back to back and nothing else
        EXPECT_EQ(set.size, header + (header + 22 + header + 10));
        ASSERT_EQ(set.children.size(), 2u);
        EXPECT_EQ(set.children[0].label(), "DATA DATA");
        EXPECT_EQ(set.children[0].version, 4u);
        EXPECT_TRUE(set.children[0].data.empty());
        const formats::chunk& txtr = set.children[1];
        EXPECT_EQ(txtr.name, "ui\\icons\\example_icon");
        EXPECT_EQ(txtr.version, 2u);
        ASSERT_NE(txtr.child(chunk_kind::data, "TMAN"), nullptr);
        // A lookup matches the kind as well as the id, so the same four letters asked for as a
        // folder find nothing.
        EXPECT_EQ(txtr.child(chunk_kind::folder, "TMAN"), nullptr);
        const formats::chunk& tman = *txtr.child(chunk_kind::data, "TMAN");
        EXPECT_EQ(tman.data.size(), 10u);
        // Comparing addresses shows that the payload is a view of the last ten bytes of the file
        // and was not copied.
        EXPECT_EQ(tman.data.data(), file.data() + file.size() - 10);
        EXPECT_FALSE(tman.truncated);
        EXPECT_NO_THROW(formats::require_whole(tman));
    }
}

TEST(ChunkFile, VersionThreeKeepsItsExtraWordsAndTakesOnlyASensibleHeaderSize)
{
    // The two fields set below differ from each other and from the chunk's version, 3, so a reader
    // that mixed up the words would be noticed.
    chunk_spec leaf = data_chunk("INFO", 3, payload(4));
    leaf.min_version = 2;
    leaf.flags = 7;
    byte_buffer file = make_chunk_file({leaf}, 3);
    const formats::chunk_tree plain = formats::read_chunk_tree(bytes_of(file));
    ASSERT_EQ(plain.chunks.size(), 1u);
    EXPECT_EQ(plain.chunks[0].min_version, 2u);
    EXPECT_EQ(plain.chunks[0].flags, 7u);

    struct stated_case {
        std::uint32_t stated;
        std::size_t used;
    };
    // Four padding bytes after the header: 40 is honoured, a size below 36 or past the file is not.
    for (const stated_case c : {stated_case{40, 40}, stated_case{20, 36}, stated_case{0xFFFFFFF0u, 36}}) {
        SCOPED_TRACE(c.stated);
        byte_buffer padded = file;
        // The stated header size is a little-endian 32-bit number at bytes 24 to 27. For example,
        // 40 becomes 28 00 00 00 in hex, and 0xFFFFFFF0 becomes F0 FF FF FF.
        padded[24] = static_cast<unsigned char>(c.stated);
        padded[25] = static_cast<unsigned char>(c.stated >> 8);
        padded[26] = static_cast<unsigned char>(c.stated >> 16);
        padded[27] = static_cast<unsigned char>(c.stated >> 24);
        // Four bytes put in at 36 move the first chunk to 40, where the stated size says it
        // starts. In the other two cases the chunk stays at 36, which is where the reader must
        // fall back to.
        if (c.stated == 40)
            padded.insert(padded.begin() + 36, 4, 0);
        const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(padded));
        EXPECT_EQ(tree.header_size, c.used);
        ASSERT_EQ(tree.chunks.size(), 1u);
        EXPECT_EQ(tree.chunks[0].label(), "DATA INFO");
        // Falling back to 36 is not reported as a problem, so a file with an odd stated size still
        // counts as undamaged.
        EXPECT_TRUE(tree.problems.empty());
    }
}

TEST(ChunkFile, RefusesHeadersItDoesNotKnow)
{
    // A header with no chunks after it, 24 bytes long. The bad headers below are made from copies
    // of it, most by changing a single byte.
    const byte_buffer good = make_chunk_file({}, 4);
    struct refusal {
        const char* what;
        byte_buffer bytes;
        const char* message;
    };
    byte_buffer wrong_signature = good;
    // The signature fills bytes 0 to 15, so this changes its last byte. The version follows at 16
    // in little-endian order, so setting that one byte is enough to change it.
    wrong_signature[15] = 1;
    byte_buffer version2 = good, version5 = good;
    version2[16] = 2;
    version5[16] = 5;
    byte_buffer version3_short = good;
    version3_short[16] = 3;
    // The cases also fix the order of the checks. An empty file is refused for its signature and
    // not for its length, while 20 bytes with a good signature are refused for their length. The
    // version 3 case has 24 bytes, enough for versions 1 and 4 but short of the 36 it needs.
    const std::vector<refusal> cases = {
        {"signature", wrong_signature,
         "not a chunk file: it does not start with the chunk-file signature"},
        {"empty", {}, "not a chunk file: it does not start with the chunk-file signature"},
        {"short", byte_buffer(good.begin(), good.begin() + 20),
         "chunk file header is truncated: 20 of 24 bytes"},
        {"version 2", version2, "chunk file version 2 is not supported (versions 1, 3 and 4 are)"},
        {"version 5", version5, "chunk file version 5 is not supported (versions 1, 3 and 4 are)"},
        {"version 3 short", version3_short, "chunk file header is truncated: 24 of 36 bytes"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            formats::read_chunk_tree(bytes_of(c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const formats::format_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// As in a shortened example file: a folder declaring more than the file holds, and its third
// child declaring more than what is left of it. Both are clamped, marked and reported; the
// children before the damage are kept.
TEST(ChunkFile, ClampsAndReportsChunksThatRunPastTheirParent)
{
    const std::vector<chunk_spec> children = {data_chunk("RFCI", 15, payload(8)),
                                              data_chunk("RFUP", 15, payload(8)),
                                              data_chunk("RFTY", 13, payload(300))};
    chunk_spec folder = folder_chunk("RFDB", 15, children);
    const byte_buffer whole = make_chunk_file({data_chunk("HEAD", 1, payload(4)), folder});
    // The container header takes 24 bytes and HEAD takes 24, so the folder starts at 48. Its
    // payload is 28 + 28 + 320 = 376 bytes. Cutting 200 off the end leaves 176 of them, and 100 of
    // the 300 in the last child.
    const byte_buffer cut(whole.begin(), whole.end() - 200);

    const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(cut));
    ASSERT_EQ(tree.chunks.size(), 2u);
    const formats::chunk& rfdb = tree.chunks[1];
    EXPECT_TRUE(rfdb.truncated);
    // The size stays as declared, 376, while the data is clamped to the 176 bytes present. A
    // caller can therefore tell how much is lost, but must take the length to read from data.
    EXPECT_EQ(rfdb.size, 3 * 20 + 16 + 300u);
    EXPECT_EQ(rfdb.data.size(), 3 * 20 + 16 + 100u);
    ASSERT_EQ(rfdb.children.size(), 3u);
    EXPECT_FALSE(rfdb.children[1].truncated);
    EXPECT_TRUE(rfdb.children[2].truncated);
    EXPECT_EQ(rfdb.children[2].data.size(), 100u);
    const std::size_t rfdb_at = 24 + 24, rfty_at = rfdb_at + 20 + 2 * 28;
    // One cut gives two problems, the folder's first and then the child's, in the order in which
    // the walk meets them.
    ASSERT_EQ(tree.problems.size(), 2u);
    EXPECT_EQ(tree.problems[0].offset, rfdb_at);
    EXPECT_EQ(tree.problems[0].message, "chunk FOLD RFDB at offset 48 declares 376 payload bytes "
                                        "where 176 remain");
    EXPECT_EQ(tree.problems[1].offset, rfty_at);
    EXPECT_EQ(tree.problems[1].message, "chunk DATA RFTY at offset 124 declares 300 payload bytes "
                                        "where 100 remain");
    try {
        // Reading the tree does not throw for a clamped chunk. A caller that needs the complete
        // payload has to ask for it with require_whole, which turns the mark into an error.
        formats::require_whole(rfdb.children[2]);
        ADD_FAILURE() << "a truncated chunk passed as whole";
    } catch (const formats::format_error& e) {
        EXPECT_STREQ(e.what(), "chunk DATA RFTY at offset 124 is truncated");
    }
}

TEST(ChunkFile, ReportsDamageInsideAFolderAndEndsItsListThere)
{
    struct damage_case {
        const char* what;
        chunk_spec bad;
        std::string message; // the bad child is at offset 44, inside a folder at 24
        std::size_t kept;    // chunks of the folder's list that are read, the bad one included
    };
    chunk_spec long_name = data_chunk("NAME", 1, payload(4), "x");
    // The stated name length is far more than the two bytes really written. After the 20-byte
    // chunk header, the folder still has 2 + 4 bytes of this chunk and 22 of NEXT, the 28 in the
    // message.
    long_name.name_length = 1000;
    chunk_spec unknown = data_chunk("ODD ", 1, payload(4));
    unknown.type = "BLOB";
    chunk_spec huge = data_chunk("HUGE", 1, payload(4));
    // The payload starts at 64, and 64 + 4294967295 wraps to 63 in 32 bits, which would look like
    // an end within the folder. What really remains is 4 bytes of this chunk and 22 of NEXT,
    // together 26.
    huge.size = 0xFFFFFFFFu; // would wrap a 32-bit end
    const std::vector<damage_case> cases = {
        {"name", long_name, "chunk DATA NAME at offset 44 declares a name of 1000 bytes where 28 remain",
         1},
        {"type", unknown, "unknown chunk type at offset 44", 0},
        {"size", huge, "chunk DATA HUGE at offset 44 declares 4294967295 payload bytes where 26 remain",
         1},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad chunk, then a good one that must not be read as part of the folder.
        const byte_buffer file = make_chunk_file(
            {folder_chunk("FOLD", 1, {c.bad, data_chunk("NEXT", 1, payload(2))}),
             data_chunk("TAIL", 1, payload(2))});
        const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(file));
        ASSERT_FALSE(tree.problems.empty());
        // The folder starts at 24 and its header takes 20 bytes, so its first child is at 44.
        EXPECT_EQ(tree.problems[0].offset, 44u);
        EXPECT_EQ(tree.problems[0].message, c.message);
        ASSERT_EQ(tree.chunks.size(), 2u) << "the folder's own size still bounds its damage";
        // A chunk with a bad name or size is kept in the list, one of unknown type is not. In
        // neither case is NEXT read, because the damage leaves no reliable place where it would
        // start.
        EXPECT_EQ(tree.chunks[0].children.size(), c.kept);
        EXPECT_EQ(tree.chunks[1].label(), "DATA TAIL");
    }
}

TEST(ChunkFile, ReportsAHeaderCutShortAtTheEndOfTheFile)
{
    byte_buffer file = make_chunk_file({data_chunk("HEAD", 1, payload(4)), data_chunk("CUT!", 1, {})});
    // The second chunk is a bare 20-byte header at 48. Taking away 8 bytes leaves 12, which still
    // cover the type and the id, so the chunk can be listed under its id and marked as truncated.
    file.resize(file.size() - 8);
    const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(file));
    ASSERT_EQ(tree.problems.size(), 1u);
    EXPECT_EQ(tree.problems[0].message,
              "chunk header at offset 48 is truncated: 12 of 20 bytes remain");
    ASSERT_EQ(tree.chunks.size(), 2u);
    EXPECT_TRUE(tree.chunks[1].truncated);
    EXPECT_EQ(tree.chunks[1].id_text(), "CUT!");
    EXPECT_EQ(tree.chunks[1].data.data(), file.data() + file.size()) << "an empty span, in the file";
}

// Folders inside folders, each within its parent: past the bound the walk reports and goes no
// deeper, whatever the file claims below.
TEST(ChunkFile, BoundsTheNestingDepth)
{
    // The bound itself, one level more, and a depth far past it. The last two must give the same
    // single problem, since the walk stops at the same folder in both.
    for (const unsigned depth : {formats::max_chunk_depth, formats::max_chunk_depth + 1, 1000u}) {
        SCOPED_TRACE(depth);
        chunk_spec inner = data_chunk("LEAF", 1, payload(1));
        // Built from the inside out: each round puts the chunk so far into a new folder, so the
        // last one made is the outermost.
        for (unsigned i = 0; i < depth; ++i)
            inner = folder_chunk("NEST", 1, {inner});
        const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(make_chunk_file({inner})));
        unsigned levels = 0;
        const formats::chunk* c = &tree.chunks.at(0);
        while (!c->children.empty()) {
            c = &c->children[0];
            ++levels;
        }
        if (depth <= formats::max_chunk_depth) {
            EXPECT_TRUE(tree.problems.empty());
            EXPECT_EQ(c->label(), "DATA LEAF");
        } else {
            // Each folder adds 20 bytes of header, so the folder 64 levels below the outermost
            // starts at 24 + 20 * 64 = 1304. It is still listed, but without children, which is
            // why the descent above counts 64 steps.
            ASSERT_EQ(tree.problems.size(), 1u);
            EXPECT_EQ(tree.problems[0].message,
                      "chunk FOLD NEST at offset " + std::to_string(24 + 20 * 64) +
                          " is nested deeper than 64 levels");
            EXPECT_EQ(levels, formats::max_chunk_depth);
        }
    }
}

TEST(ChunkFile, ShowsNamesAndIdsAsTextWhateverTheirBytes)
{
    // The length is given explicitly, because a string made from the literal alone would end at
    // its first zero byte and be empty.
    const std::string id_with_nuls("\0\0Pb", 4);
    const byte_buffer file = make_chunk_file({data_chunk(id_with_nuls, 1, {}, std::string("a\xFF" "b\0hidden", 9)),
                                              data_chunk("BS\\X", 1, {})});
    const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(file));
    ASSERT_EQ(tree.chunks.size(), 2u);
    EXPECT_EQ(tree.chunks[0].id_text(), "\\x00\\x00Pb");
    // The comparison uses the raw bytes of the id. The escaped form from id_text is for display
    // and would not match here.
    EXPECT_TRUE(tree.chunks[0].is(chunk_kind::data, id_with_nuls));
    // A name ends at its first zero byte, so what follows "b" is dropped. The byte 0xFF cannot
    // occur in UTF-8 and is shown as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(tree.chunks[0].name, "a\xEF\xBF\xBD" "b");
    // The backslash is escaped too, so an id that contains one cannot be mistaken for the escaped
    // form of another byte.
    EXPECT_EQ(tree.chunks[1].id_text(), "BS\\x5CX");
}

TEST(ChunkFile, StopsAtTheChunkCountBound)
{
    // Empty DATA chunks of 20 bytes, one more than the bound, the last inside a folder.
    byte_buffer file = make_chunk_file({});
    const byte_buffer empty = chunk_bytes(data_chunk("TINY", 1, {}));
    // Adds one chunk fewer than the bound, 1048575. The folder LAST is then number 1048576, the
    // last one allowed, and the chunk inside it is the first one too many.
    for (std::size_t i = 0; i + 1 < formats::max_chunk_count; ++i)
        file.insert(file.end(), empty.begin(), empty.end());
    const byte_buffer last = chunk_bytes(folder_chunk("LAST", 1, {data_chunk("TINY", 1, {})}));
    file.insert(file.end(), last.begin(), last.end());
    const formats::chunk_tree tree = formats::read_chunk_tree(bytes_of(file));
    EXPECT_EQ(tree.chunks.size(), formats::max_chunk_count);
    // The bound counts chunks at every depth, not per list. The folder itself is kept, but its
    // child is not read.
    EXPECT_TRUE(tree.chunks.back().children.empty());
    ASSERT_EQ(tree.problems.size(), 1u);
    // The chunk left out is the bare 20-byte header at the very end of the file, so the reported
    // offset is the file size less 20.
    EXPECT_EQ(tree.problems[0].message,
              "more than 1048576 chunks: the rest from offset " +
                  std::to_string(file.size() - 20) + " is not read");
}
