// Game data tables and string tables written from value trees.
#include "testsupport/game_data_writer.h"

#include <map>

#include <zlib.h>

#include "formats/key_hash.h"
#include "io/utf16.h"

namespace chunk_test {

using formats::game_data_entry;
using formats::game_data_value;
using formats::value_type;

namespace {

// Turns a tree of game_data_value nodes into the bytes of a game data table, with 32-bit key
// hashes and 12-byte records when older, 64-bit hashes and 16-byte records otherwise. Small
// factories build the tree, and make_game_data_file wraps the finished payload in chunks. The
// payload comes from write_list and write_value calling each other down the tree and appending to
// one buffer, whose length serves as the write position. Records are reserved first and patched
// once a value's place is known; the checksum goes in last.
game_data_value of_type(value_type t)
{
    game_data_value v;
    v.type = t;
    return v;
}

// Shared by write_list and with_hashes so that both agree. An unnamed entry keeps the hash it
// carries; a named one is hashed afresh, whatever its hash field holds.
std::uint64_t key_hash(const game_data_entry& e, bool older)
{
    if (!e.named)
        return e.hash;
    return older ? formats::older_key_hash(e.name) : newer_test_key_hash(e.name);
}

std::uint32_t type_code(value_type t)
{
    switch (t) {
    case value_type::float_value: return 0;
    case value_type::integer: return 1;
    case value_type::boolean: return 2;
    case value_type::string: return 3;
    case value_type::wide_string: return 4;
    case value_type::table: return 100;
    case value_type::list: return 101;
    case value_type::no_data: return 254;
    }
    return 0;
}

// Overwrites four bytes, lowest first, and never grows the buffer: the caller must have reserved
// them.
void patch_u32(byte_buffer& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

void patch_u64(byte_buffer& out, std::size_t at, std::uint64_t v)
{
    patch_u32(out, at, static_cast<std::uint32_t>(v));
    patch_u32(out, at + 4, static_cast<std::uint32_t>(v >> 32));
}

void align(byte_buffer& out, std::size_t to)
{
    while (out.size() % to != 0)
        out.push_back(0);
}

void write_list(byte_buffer& out, const std::vector<game_data_entry>& children, bool older);

// Appends at the current end, so the caller must align and take the offset first. A no_data value
// appends nothing, so the next value may get the same offset.
void write_value(byte_buffer& out, const game_data_value& v, bool older)
{
    switch (v.type) {
    case value_type::float_value: put_f32(out, v.number); break;
    case value_type::integer: put_u32(out, static_cast<std::uint32_t>(v.integer)); break;
    case value_type::boolean: out.push_back(v.boolean ? 1 : 0); break;
    case value_type::string:
        if (older) {
            // Latin-1, as the older tables store it: code points below 256 only.
            const std::u16string units = utf16_from_utf8(v.text);
            for (const char16_t u : units)
                out.push_back(static_cast<unsigned char>(u));
        } else {
            put_text(out, v.text);
        }
        out.push_back(0);
        break;
    case value_type::wide_string:
        for (const char16_t u : utf16_from_utf8(v.text))
            put_u16(out, u);
        put_u16(out, 0);
        break;
    case value_type::table:
    case value_type::list: write_list(out, v.children, older); break;
    case value_type::no_data: break;
    }
}

// Offsets of floats, integers and nested tables land on multiples of four from the payload's
// start (the older root starts at 8, so the same holds from the root), wide strings on two.
std::size_t alignment(value_type t)
{
    switch (t) {
    case value_type::float_value:
    case value_type::integer:
    case value_type::table:
    case value_type::list: return 4;
    case value_type::wide_string: return 2;
    default: return 1;
    }
}

// Offsets count from the end of the list's own records, so a nested table's do not depend on where
// it lands. Take a newer root holding the string "ab" and an integer: count at 4, records from 8
// to 39, base 40. The string and its zero fill 40 to 42, one pad byte follows, and the integer
// sits at 44 with offset 4.
void write_list(byte_buffer& out, const std::vector<game_data_entry>& children, bool older)
{
    const std::size_t entries = out.size() + 4, size = older ? 12 : 16;
    put_u32(out, static_cast<std::uint32_t>(children.size()));
    out.resize(out.size() + size * children.size());
    const std::size_t base = out.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const game_data_entry& e = children[i];
        // Padding must come before the offset is taken, or the record would point at the padding.
        align(out, alignment(e.value.type));
        const std::size_t at = entries + i * size;
        if (older) {
            patch_u32(out, at, static_cast<std::uint32_t>(key_hash(e, true)));
            patch_u32(out, at + 4, type_code(e.value.type));
            patch_u32(out, at + 8, static_cast<std::uint32_t>(out.size() - base));
        } else {
            patch_u64(out, at, key_hash(e, false));
            patch_u32(out, at + 8, type_code(e.value.type));
            patch_u32(out, at + 12, static_cast<std::uint32_t>(out.size() - base));
        }
        write_value(out, e.value, older);
    }
}

void collect_names(const game_data_value& v, std::map<std::uint64_t, std::string>& names)
{
    for (const game_data_entry& e : v.children) {
        // Hashes as key_hash does for newer tables, so names match the records. try_emplace lets a
        // repeated key appear once; an unnamed entry is skipped, but its children are still
        // visited.
        if (e.named)
            names.try_emplace(newer_test_key_hash(e.name), e.name);
        collect_names(e.value, names);
    }
}

std::uint32_t crc(const byte_buffer& b, std::size_t from, std::size_t to)
{
    return static_cast<std::uint32_t>(crc32_z(0, b.data() + from, to - from));
}

} // namespace

game_data_value float_value(float v) { auto r = of_type(value_type::float_value); r.number = v; return r; }
game_data_value integer_value(std::int32_t v) { auto r = of_type(value_type::integer); r.integer = v; return r; }
game_data_value boolean_value(bool v) { auto r = of_type(value_type::boolean); r.boolean = v; return r; }
game_data_value string_value(std::string s) { auto r = of_type(value_type::string); r.text = std::move(s); return r; }
game_data_value wide_value(std::string s) { auto r = of_type(value_type::wide_string); r.text = std::move(s); return r; }
game_data_value no_data_value() { return of_type(value_type::no_data); }

game_data_value table_value(std::vector<game_data_entry> children)
{
    auto r = of_type(value_type::table);
    r.children = std::move(children);
    return r;
}

game_data_value list_value(std::vector<game_data_entry> children)
{
    auto r = of_type(value_type::list);
    r.children = std::move(children);
    return r;
}

game_data_entry entry(std::string name, game_data_value value)
{
    game_data_entry e;
    e.name = std::move(name);
    e.named = true;
    e.value = std::move(value);
    return e;
}

game_data_entry unnamed_entry(std::uint64_t hash, game_data_value value, bool older)
{
    static const char hex[] = "0123456789ABCDEF";
    game_data_entry e;
    e.hash = hash;
    e.name = "0x";
    // Highest digit first, zero-padded: 0x1F becomes 0x0000001F when older, and has sixteen digits
    // otherwise.
    for (int i = (older ? 8 : 16) - 1; i >= 0; --i)
        e.name += hex[(hash >> (4 * i)) & 15];
    e.value = std::move(value);
    return e;
}

std::uint64_t newer_test_key_hash(std::string_view name)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : name) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and flip
        // the upper bits of h.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

game_data_value with_hashes(game_data_value root, bool older)
{
    for (game_data_entry& e : root.children) {
        e.hash = key_hash(e, older);
        e.value = with_hashes(std::move(e.value), older);
    }
    return root;
}

byte_buffer game_data_payload(const game_data_value& root, bool older)
{
    // Reserves the head: the checksum at 0 and, when older, the length of the rest at 4. An empty
    // older root gives 12 bytes with length 4. The checksum starts after the head, so filling the
    // head in does not disturb it.
    byte_buffer out(older ? 8 : 4, 0);
    write_list(out, root.children, older);
    if (older) {
        patch_u32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
        patch_u32(out, 0, crc(out, 8, out.size()));
    } else {
        patch_u32(out, 0, crc(out, 4, out.size()));
    }
    return out;
}

byte_buffer game_data_keys(const game_data_value& root)
{
    std::map<std::uint64_t, std::string> names;
    collect_names(root, names);
    byte_buffer out;
    put_u32(out, static_cast<std::uint32_t>(names.size()));
    // The map yields ascending hash order, whatever the order of the keys in the tree.
    for (const auto& [hash, name] : names) {
        put_u64(out, hash);
        put_u32(out, static_cast<std::uint32_t>(name.size()));
        put_text(out, name);
    }
    return out;
}

byte_buffer make_game_data_file(const game_data_value& root, bool older)
{
    // The older form has no key chunk, so its named keys survive only as hashes.
    if (older)
        return make_chunk_file({data_chunk("AEGD", 1, game_data_payload(root, true))}, 1);
    return make_chunk_file({data_chunk("AEGD", 3, game_data_payload(root, false)),
                            data_chunk("KEYS", 1, game_data_keys(root))},
                           4);
}

byte_buffer utf16le_file(const std::string& utf8, bool mark)
{
    byte_buffer out;
    if (mark)
        out = {0xFF, 0xFE};
    for (const char16_t u : utf16_from_utf8(utf8))
        put_u16(out, u);
    return out;
}

} // namespace chunk_test
