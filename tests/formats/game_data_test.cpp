// Game data tables of both generations: the tree as stored, names from the key chunk or from a
// name list, the checksum, and hostile tables refused with their message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/format_error.h"
#include "formats/game_data.h"
#include "formats/game_data_json.h"
#include "formats/key_hash.h"
#include "formats/name_list.h"
#include "testsupport/game_data_writer.h"

using namespace chunk_test;
using formats::game_data_value;
using formats::value_type;

namespace {

// Builds small trees in memory, turns them into chunk files with the test writer, and compares
// what read_game_data makes of the bytes with the tree that went in. every_kind supplies the
// sample tree for both generations, and names_of turns it into the name list an older file is read
// with. refusal runs the reader for its message alone, so damaged files can be checked as pairs of
// bytes and text. The key hash, JSON and name list tests call their functions directly. bytes_of
// lends a view without copying: a temporary buffer passed to it lives only until the end of the
// full expression, long enough for the read call.
std::span<const unsigned char> bytes_of(const byte_buffer& b) { return {b.data(), b.size()}; }

// Every kind of value, keys out of hash order, a list repeating a key, tables inside lists.
game_data_value every_kind(bool older)
{
    // The order matters, since tests index these children by position. The older text stays within
    // Latin-1, while the newer one has a dagger (U+2020) that Latin-1 cannot hold. The literals
    // are split before "ar" because the hex escape would otherwise swallow the "a". The tooltip
    // ends in a character beyond U+FFFF, which takes two units in UTF-16.
    std::vector<formats::game_data_entry> children = {
        entry("max_speed", float_value(4.5f)),
        entry("health", integer_value(-250)),
        entry("flying", boolean_value(true)),
        entry("ui_name", older ? string_value("Sp\xC3\xA9" "ar") : string_value("Sp\xE2\x80\xA0" "ar")),
        entry("tooltip", wide_value("\xE6\x97\xA5\xF0\x9F\x98\x80")),
        entry("weapon_bag", table_value({entry("damage", float_value(1.0f)),
                                         entry("armour_type_list_01", table_value({}))})),
    };
    // Either branch adds one child, so both trees have seven and index 6 is the value special to
    // its generation: no data in the older one, a list in the newer one.
    if (older)
        children.push_back(entry("unused", no_data_value()));
    else
        children.push_back(entry("squads", list_value({entry("squad", table_value({entry("size", integer_value(3))})),
                                                       entry("squad", table_value({entry("size", integer_value(5))}))})));
    return table_value(std::move(children));
}

formats::name_list names_of(const game_data_value& v)
{
    // Goes down one level only. That reaches "damage" and "armour_type_list_01" inside weapon_bag,
    // the deepest keys of the older tree; a key nested further down would need a recursive walk
    // here, or it would be read back as a hash.
    formats::name_list names;
    for (const auto& e : v.children) {
        names.add(e.name);
        for (const auto& c : e.value.children)
            names.add(c.name);
    }
    return names;
}

std::string refusal(const byte_buffer& file, const formats::name_list* names = nullptr)
{
    // Only format_error is caught, so an exception of another kind escapes and fails the test
    // instead of passing for a refusal.
    try {
        formats::read_game_data(bytes_of(file), names);
    } catch (const formats::format_error& e) {
        return e.what();
    }
    return "accepted";
}

} // namespace

TEST(KeyHash, MatchesTheKnownVectors)
{
    // The lengths run from 0 to 19 characters. The hashes of health, max_speed and weapon_bag turn
    // up again below as literals, so a change to the hash breaks those tests too.
    const std::pair<const char*, std::uint32_t> vectors[] = {
        {"", 0xBD49D10Du},          {"a", 0x29EEC818u},
        {"health", 0x2D909FCCu},    {"max_speed", 0x4C130D5Au},
        {"weapon_bag", 0x64B44E86u}, {"abcdefghijkl", 0x0B1B3EA5u},
        {"unit_name_table", 0xC12DB49Du}, {"armour_type_list_01", 0x4B519CDDu},
    };
    for (const auto& [name, hash] : vectors)
        EXPECT_EQ(formats::older_key_hash(name), hash) << name;
}

TEST(GameData, ReadsTheNewerTreeAsStoredWithNamesFromItsKeyChunk)
{
    const game_data_value tree = every_kind(false);
    const formats::game_data data =
        formats::read_game_data(bytes_of(make_game_data_file(tree, false)));
    EXPECT_FALSE(data.older);
    EXPECT_TRUE(data.warnings.empty());
    EXPECT_EQ(data.stored_checksum, data.computed_checksum);
    // The tree built by hand goes through with_hashes first, because the comparison covers the
    // whole entries as the reader fills them in.
    EXPECT_EQ(data.root, with_hashes(tree, false));
    ASSERT_EQ(data.root.children.size(), 7u);
    EXPECT_EQ(data.root.children[0].name, "max_speed") << "stored order, not hash order";
    EXPECT_EQ(data.root.children[6].value.children[1].name, "squad") << "repeated key kept";
}

TEST(GameData, ReadsTheOlderTreeWithNamesFromTheUsersListOrAsHashes)
{
    const game_data_value tree = every_kind(true);
    const byte_buffer file = make_game_data_file(tree, true);
    const formats::name_list names = names_of(tree);
    // The same bytes are read twice, first with the list and then without, so the differences in
    // the names come from the list alone.
    const formats::game_data named = formats::read_game_data(bytes_of(file), &names);
    EXPECT_TRUE(named.older);
    EXPECT_TRUE(named.warnings.empty());
    EXPECT_EQ(named.root, with_hashes(tree, true));

    const formats::game_data bare = formats::read_game_data(bytes_of(file));
    // Stops the test here if the count is off, as the lines below index up to child 6. Child 1 is
    // "health", whose hash then stands in as its name with eight upper-case digits, while its
    // value is read as usual.
    ASSERT_EQ(bare.root.children.size(), tree.children.size());
    EXPECT_EQ(bare.root.children[1].name, "0x2D909FCC");
    EXPECT_FALSE(bare.root.children[1].named);
    EXPECT_EQ(bare.root.children[1].value.integer, -250);
    EXPECT_EQ(bare.root.children[3].value.text, "Sp\xC3\xA9" "ar") << "Latin-1 text as UTF-8";
    EXPECT_EQ(bare.root.children[6].value.type, value_type::no_data);
}

// The newer layout written out byte by byte: the reader takes it and the writer makes the same.
TEST(GameData, NewerLayoutByteByByte)
{
    // The first four bytes are the checksum, left at zero. An entry takes 16 bytes: hash 8, type
    // 4, offset 4. Two entries after the count therefore end at 8 + 2 * 16 = 40, and value offsets
    // count from there, so the float with offset 4 lies at 44.
    byte_buffer payload(4, 0);
    put_u32(payload, 2);                        // root count, at 4
    put_u64(payload, newer_test_key_hash("s")); // entries at 8
    put_u32(payload, 3);
    put_u32(payload, 0);
    put_u64(payload, newer_test_key_hash("f"));
    put_u32(payload, 0);
    put_u32(payload, 4);                        // 40 + 3 rounded up to 44
    put_text(payload, std::string("ab\0", 3));  // data from 40
    payload.push_back(0);
    put_f32(payload, 2.0f);
    const game_data_value tree = table_value({entry("s", string_value("ab")), entry("f", float_value(2.0f))});
    byte_buffer written = game_data_payload(tree, false);
    // The writer fills in a checksum, which is cleared so that only the layout is compared.
    written[0] = written[1] = written[2] = written[3] = 0;
    EXPECT_EQ(written, payload);

    const byte_buffer file = make_chunk_file(
        {data_chunk("KEYS", 1, game_data_keys(tree)), data_chunk("AEGD", 3, payload)});
    const formats::game_data data = formats::read_game_data(bytes_of(file));
    EXPECT_EQ(data.root, with_hashes(tree, false)) << "KEYS before AEGD works too";
    // A wrong checksum is a warning and the tree is still returned. The damaged tables further
    // down rely on this: their patched bytes no longer fit the checksum, yet the reader gets as
    // far as the structure.
    ASSERT_EQ(data.warnings.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the computed checksum out of the
    // expectation.
    EXPECT_EQ(data.warnings[0].rfind("the checksum of DATA AEGD does not match: stored 0x00000000, "
                                     "computed 0x", 0),
              0u);
}

TEST(GameData, ShowsAKeyMissingFromTheKeyChunkAsItsHash)
{
    // The 64-bit key has no name to go into the KEYS chunk, so it comes back as 16 hex digits,
    // where the older generation shows 8. Its neighbour keeps its name.
    const game_data_value tree = table_value({unnamed_entry(0x0123456789ABCDEFull, integer_value(1), false),
                                              entry("named", integer_value(2))});
    const formats::game_data data = formats::read_game_data(bytes_of(make_game_data_file(tree, false)));
    ASSERT_EQ(data.root.children.size(), 2u);
    EXPECT_EQ(data.root.children[0].name, "0x0123456789ABCDEF");
    EXPECT_FALSE(data.root.children[0].named);
    EXPECT_EQ(data.root.children[1].name, "named");
}

TEST(GameData, RefusesHostileTablesWithTheirMessage)
{
    // In the newer layout this takes 47 bytes: checksum at 0, count at 4, entries at 8 and 24, the
    // integer at 40 and "xy" with its NUL at 44. The offsets patched below and the numbers in the
    // messages follow from that.
    const game_data_value small = table_value({entry("a", integer_value(1)), entry("b", string_value("xy"))});
    const auto newer = [](byte_buffer payload) {
        return make_chunk_file({data_chunk("AEGD", 3, std::move(payload))});
    };
    // Overwrites four bytes, lowest first. Offset 4 is the count, 32 the type of "b" and 36 its
    // value offset, so 1000 there points to 40 + 1000 = 1040. The table has 47 - 4 = 43 bytes, and
    // (43 - 4) / 16 leaves room for 2 entries.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        byte_buffer payload = game_data_payload(small, false);
        for (int i = 0; i < 4; ++i)
            payload[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        return newer(payload);
    };
    byte_buffer no_nul = game_data_payload(small, false);
    // The last byte of the payload is the NUL of "xy"; replacing it lets the string run to the end
    // of the table.
    no_nul.back() = 'z';
    // Wrapping an empty table max_game_data_depth times puts it one level too deep. A table with
    // one entry takes 4 + 16 = 20 bytes before its data, so the innermost starts at 4 + 20 * 64 =
    // 1284.
    game_data_value deep = table_value({});
    for (unsigned i = 0; i < formats::max_game_data_depth; ++i)
        deep = table_value({entry("t", deep)});
    // Two tables at one offset: each would read the same bytes again.
    byte_buffer shared(4, 0);
    put_u32(shared, 2);
    for (int i = 0; i < 2; ++i) {
        put_u64(shared, static_cast<std::uint64_t>(i));
        put_u32(shared, 100);
        put_u32(shared, 0);
    }
    // The count of a single empty table at 40. Both entries have offset 0 and so point to it.
    put_u32(shared, 0);
    byte_buffer older_size = game_data_payload(small, true);
    // Raises the low byte of the root table's size, which follows the checksum in the older
    // layout, to claim 255 bytes.
    older_size[4] = 0xFF;
    byte_buffer two_aegd = newer(game_data_payload(small, false));
    const byte_buffer again = chunk_bytes(data_chunk("AEGD", 3, game_data_payload(small, false)));
    two_aegd.insert(two_aegd.end(), again.begin(), again.end());
    chunk_spec cut_aegd = data_chunk("AEGD", 3, game_data_payload(small, false));
    // The size in the header now exceeds what the file holds after it.
    cut_aegd.size = 1000;
    byte_buffer keys;
    // A count of 1000 with no names behind it. On its own this chunk is refused for the missing
    // AEGD chunk; next to a good one, the count itself is refused.
    put_u32(keys, 1000);

    const std::vector<std::pair<byte_buffer, std::string>> cases = {
        {patched(4, 9), "game data table at offset 4 of DATA AEGD claims 9 entries where its 43 "
                        "bytes hold at most 2"},
        {patched(4, 0xFFFFFFFFu), "game data table at offset 4 of DATA AEGD claims -1 entries "
                                  "where its 43 bytes hold at most 2"},
        {patched(36, 1000), "game data table at offset 4 of DATA AEGD has a value at 1040, past "
                            "its end at 47"},
        {patched(32, 7), "game data table at offset 44 of DATA AEGD has a value of unknown type 7"},
        {newer(no_nul), "game data table at offset 44 of DATA AEGD has a string that does not end "
                        "inside it"},
        {make_game_data_file(deep, false),
         "game data table at offset " + std::to_string(4 + 20 * 64) +
             " of DATA AEGD is nested deeper than 64 levels"},
        {newer(shared), "game data table at offset 40 of DATA AEGD holds a nested table that shares "
                        "its offset with another value"},
        {make_chunk_file({data_chunk("AEGD", 1, older_size)}, 1),
         "the root table of DATA AEGD claims 255 bytes where 35 remain"},
        {two_aegd, "more than one DATA AEGD chunk"},
        {make_chunk_file({data_chunk("KEYS", 1, keys)}), "no DATA AEGD chunk: not a game data table"},
        {make_chunk_file({cut_aegd}), "chunk DATA AEGD at offset 24 is truncated"},
        {make_chunk_file({data_chunk("AEGD", 3, game_data_payload(small, false)), data_chunk("KEYS", 1, keys)}),
         "DATA KEYS claims 1000 names where its 4 bytes hold at most 0"},
        {make_chunk_file({data_chunk("AEGD", 3, game_data_payload(small, false))}, 3),
         "game data tables in chunk files of version 3 are not known"},
        {newer({1, 2, 3, 4, 5}), "DATA AEGD is truncated: it has no root table"},
    };
    for (const auto& [file, message] : cases)
        EXPECT_EQ(refusal(file), message);
}

TEST(GameData, JsonKeepsFloatsApartFromIntegersAndListsInOrder)
{
    // The floats are edge cases of printing: 1.0 must keep its point to differ from the integer 1,
    // 1e-45f rounds to the smallest denormal, and NaN, which JSON has no number for, becomes a
    // string. "twice" is a table repeating a key, so it is written as an array like a list; an
    // object would have two members of one name.
    const game_data_value tree = table_value({
        entry("one", float_value(1.0f)),
        entry("tenth", float_value(0.1f)),
        entry("big", float_value(16777216.0f)),
        entry("tiny", float_value(1e-45f)),
        entry("odd", float_value(std::numeric_limits<float>::quiet_NaN())),
        entry("count", integer_value(1)),
        entry("yes", boolean_value(false)),
        entry("none", no_data_value()),
        entry("text", string_value("a\"b")),
        entry("list", list_value({entry("k", integer_value(1)), entry("k", integer_value(2))})),
        entry("twice", table_value({entry("k", integer_value(1)), entry("k", integer_value(2))})),
    });
    EXPECT_EQ(formats::game_data_json(tree, -1),
              R"({"one":1.0,"tenth":0.1,"big":1.6777216e+07,"tiny":1e-45,"odd":"nan","count":1,)"
              R"("yes":false,"none":null,"text":"a\"b","list":[{"k":1},{"k":2}],)"
              R"("twice":[{"k":1},{"k":2}]})");
}

TEST(NameList, ReadsNamesPairsAndCommentsFirstNameWinning)
{
    const formats::name_list names = formats::name_list::parse(
        "\xEF\xBB\xBF# names of the unit tables\r\n"
        "health\r\n"
        "\n"
        "  max_speed  \n"
        "0x64B44E86=bag of weapons\n"
        "weapon_bag\n"
        "0xZZ=broken\n"
        "0x1=\n"
        "0xdeadBEEF = spelled out");
    ASSERT_NE(names.find(0x2D909FCCu), nullptr);
    EXPECT_EQ(*names.find(0x2D909FCCu), "health");
    ASSERT_NE(names.find(0x4C130D5Au), nullptr);
    EXPECT_EQ(*names.find(0x4C130D5Au), "max_speed");
    ASSERT_NE(names.find(0x64B44E86u), nullptr);
    EXPECT_EQ(*names.find(0x64B44E86u), "bag of weapons");
    ASSERT_NE(names.find(0xDEADBEEFu), nullptr);
    EXPECT_EQ(*names.find(0xDEADBEEFu), "spelled out");
    // health, max_speed, "bag of weapons" and "spelled out"; the later weapon_bag and the two
    // broken lines add none.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.problems(),
              (std::vector<std::string>{"line 7: not a hash of up to 8 hex digits and a name: 0xZZ=broken",
                                        "line 8: not a hash of up to 8 hex digits and a name: 0x1="}));
}
