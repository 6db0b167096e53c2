// Reading game data tables of both generations into one tree. Every count, offset and value is
// checked against the extent of the table holding it; a nested table reaches to the next larger
// offset among its siblings, so no two tables overlap and reading stays linear in the file.
#include "formats/game_data.h"

#include <algorithm>
#include <unordered_map>

#include <zlib.h>

#include "formats/byte_cursor.h"
#include "formats/chunk_file.h"
#include "formats/format_error.h"
#include "formats/name_list.h"
#include "io/utf16.h"

namespace formats {
namespace {

// Type codes as stored in each entry. value() accepts 101 only in the newer generation and 254
// only in the older.
constexpr std::uint32_t type_float = 0, type_integer = 1, type_boolean = 2, type_string = 3,
                        type_wide = 4, type_table = 100, type_list = 101, type_no_data = 254;

// The text is always digits wide, with leading zeros: 0x1F in 8 digits is 0x0000001F.
std::string hex_hash(std::uint64_t hash, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int i = digits - 1; i >= 0; --i)
        text += hex[(hash >> (4 * i)) & 15];
    return text;
}

// Each Latin-1 byte is its own code point, so two UTF-8 bytes suffice: 0xE9 becomes 0xC3 0xA9.
std::string latin1_text(std::span<const unsigned char> bytes)
{
    std::string text;
    for (const unsigned char b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0 | b >> 6);
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

std::string utf8_text(std::span<const unsigned char> bytes)
{
    return utf8_from_utf16(
        utf16_from_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
}

std::uint32_t checksum(std::span<const unsigned char> bytes)
{
    return static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// One entry as stored. offset counts from the end of its table's entry array, not from the start
// of the payload.
struct raw_entry {
    std::uint64_t hash;
    std::uint32_t type;
    std::uint32_t offset;
};

// children() and value() call each other down the tree. Positions are absolute in payload_, and
// each level passes on an end no larger than its own, which bounds the reads below it. The names
// and keys are borrowed and must outlive the reader.
class table_reader {
public:
    table_reader(std::span<const unsigned char> payload, bool older, const name_list* names,
                 const std::unordered_map<std::uint64_t, std::string>* keys)
        : payload_(payload), older_(older), names_(names), keys_(keys)
    {
    }

    // The children of the table or list whose count word is at `at`, within [at, end).
    std::vector<game_data_entry> children(std::size_t at, std::size_t end, unsigned depth)
    {
        // Limits the recursion, and so the stack, before anything is read. The root is level 1.
        if (depth > max_game_data_depth)
            fail(at, "is nested deeper than " + std::to_string(max_game_data_depth) + " levels");
        // The span is cut at end, so a read past this table fails even where the payload goes on.
        byte_cursor cursor(payload_.first(end), "DATA AEGD", at);
        const std::uint32_t count = cursor.u32();
        const std::size_t entry_size = older_ ? 12 : 16;
        // The count word was just read, so end - at - 4 cannot wrap. Checking the count against
        // room before allocating keeps a bogus count from asking for gigabytes: a newer table of
        // 40 bytes holds at most 36 / 16 = 2 entries.
        const std::size_t room = (end - at - 4) / entry_size;
        if (count > room)
            fail(at, "claims " +
                         (older_ ? std::to_string(count)
                                 : std::to_string(static_cast<std::int32_t>(count))) +
                         " entries where its " + std::to_string(end - at) +
                         " bytes hold at most " + std::to_string(room));
        std::vector<raw_entry> raw(count);
        for (raw_entry& e : raw) {
            e.hash = older_ ? cursor.u32() : cursor.u64();
            e.type = cursor.u32();
            e.offset = cursor.u32();
        }
        const std::size_t base = cursor.position();
        std::vector<std::uint32_t> offsets;
        offsets.reserve(raw.size());
        for (const raw_entry& e : raw) {
            // An offset equal to the remaining extent passes and gives an empty value, which suits
            // no-data; the other types then fail when they are read.
            if (e.offset > end - base)
                fail(at, "has a value at " + std::to_string(base + std::size_t{e.offset}) +
                             ", past its end at " + std::to_string(end));
            offsets.push_back(e.offset);
        }
        std::sort(offsets.begin(), offsets.end());

        std::vector<game_data_entry> out;
        out.reserve(raw.size());
        for (const raw_entry& e : raw) {
            // Finds the next strictly larger offset, so values sharing an offset share an extent.
            // With offsets 0, 4, 4 and 12, both values at 4 end at 12, and the last ends with the
            // table.
            const auto next = std::upper_bound(offsets.begin(), offsets.end(), e.offset);
            const std::size_t value_at = base + e.offset;
            const std::size_t value_end = next == offsets.end() ? end : base + *next;
            const bool nested = e.type == type_table || (!older_ && e.type == type_list);
            // Tables sharing an offset would each be read in full, and repeating that at every
            // level would multiply the work. Plain values may share among themselves.
            if (nested && std::count(offsets.begin(), offsets.end(), e.offset) > 1)
                fail(value_at, "holds a nested table that shares its offset with another value");
            game_data_entry entry;
            entry.hash = e.hash;
            name(entry);
            entry.value = value(e.type, value_at, value_end, depth);
            out.push_back(std::move(entry));
        }
        return out;
    }

private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const
    {
        throw format_error("game data table at offset " + std::to_string(at) + " of DATA AEGD " +
                           what);
    }

    // Older hashes are looked up in the caller's list, newer ones in the file's own keys. Without
    // a match the hash in hex stands in, and named tells the two cases apart.
    void name(game_data_entry& entry) const
    {
        const std::string* known = nullptr;
        if (older_) {
            if (names_)
                known = names_->find(static_cast<std::uint32_t>(entry.hash));
        } else if (keys_) {
            const auto it = keys_->find(entry.hash);
            if (it != keys_->end())
                known = &it->second;
        }
        entry.named = known != nullptr;
        entry.name = known ? *known : hex_hash(entry.hash, older_ ? 8 : 16);
    }

    // Decodes one value within [at, end). Unused bytes after a value are accepted, since its
    // extent simply reaches to its neighbour.
    game_data_value value(std::uint32_t type, std::size_t at, std::size_t end, unsigned depth)
    {
        game_data_value v;
        byte_cursor cursor(payload_.first(end), "game data value at offset " + std::to_string(at) +
                                                    " of DATA AEGD", at);
        switch (type) {
        case type_float:
            v.type = value_type::float_value;
            v.number = cursor.f32();
            break;
        case type_integer:
            v.type = value_type::integer;
            v.integer = cursor.i32();
            break;
        case type_boolean:
            v.type = value_type::boolean;
            v.boolean = cursor.u8() != 0;
            break;
        case type_string: {
            v.type = value_type::string;
            const auto area = payload_.subspan(at, end - at);
            // The NUL must lie inside the value's own extent; a string running into its neighbour
            // is rejected.
            const auto nul = std::find(area.begin(), area.end(), 0);
            if (nul == area.end())
                fail(at, "has a string that does not end inside it");
            const auto bytes = area.first(static_cast<std::size_t>(nul - area.begin()));
            v.text = older_ ? latin1_text(bytes) : utf8_text(bytes);
            break;
        }
        case type_wide: {
            v.type = value_type::wide_string;
            std::u16string units;
            for (std::size_t i = at;; i += 2) {
                // i starts no higher than end and moves by 2 only after two bytes were found, so
                // end - i cannot wrap. A lone last byte counts as unterminated.
                if (end - i < 2)
                    fail(at, "has a wide string that does not end inside it");
                const char16_t unit = static_cast<char16_t>(payload_[i] | payload_[i + 1] << 8);
                if (unit == 0)
                    break;
                units += unit;
            }
            v.text = utf8_from_utf16(units);
            break;
        }
        case type_table:
        case type_list:
            if (older_ && type == type_list)
                fail(at, "has a value of unknown type 101");
            v.type = type == type_table ? value_type::table : value_type::list;
            v.children = children(at, end, depth + 1);
            break;
        case type_no_data:
            if (!older_)
                fail(at, "has a value of unknown type 254");
            v.type = value_type::no_data;
            break;
        default:
            fail(at, "has a value of unknown type " + std::to_string(type));
        }
        return v;
    }

    std::span<const unsigned char> payload_;
    bool older_;
    const name_list* names_;
    const std::unordered_map<std::uint64_t, std::string>* keys_;
};

std::unordered_map<std::uint64_t, std::string> read_keys(std::span<const unsigned char> payload)
{
    byte_cursor cursor(payload, "DATA KEYS");
    const std::uint32_t count = cursor.u32();
    // 12 bytes is the smallest record, an 8-byte hash and a 4-byte length with no text. The read
    // above has already thrown if fewer than 4 bytes exist.
    const std::size_t room = (payload.size() - 4) / 12;
    if (count > 0x7FFFFFFFu || count > room)
        throw format_error("DATA KEYS claims " + std::to_string(count) + " names where its " +
                           std::to_string(payload.size()) + " bytes hold at most " +
                           std::to_string(room));
    std::unordered_map<std::uint64_t, std::string> keys;
    keys.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t hash = cursor.u64();
        const std::uint32_t length = cursor.u32();
        // The first name wins when a hash repeats; take() still runs then, so the cursor stays on
        // the next record.
        keys.try_emplace(hash, utf8_text(cursor.take(length)));
    }
    return keys;
}

// Searches the top level only and returns a pointer into tree, so tree must outlive it. A
// duplicate throws even when the chunk is optional; a missing optional one gives nullptr.
const chunk* only_chunk(const chunk_tree& tree, const char* id, bool required)
{
    const chunk* found = nullptr;
    for (const chunk& c : tree.chunks) {
        if (!c.is(chunk_kind::data, id))
            continue;
        if (found)
            throw format_error(std::string("more than one DATA ") + id + " chunk");
        found = &c;
    }
    if (!found && required) {
        // Damage may have hidden the chunk, so the first problem met explains its absence better.
        if (!tree.problems.empty())
            throw format_error(tree.problems.front().message);
        throw format_error(std::string("no DATA ") + id + " chunk: not a game data table");
    }
    return found;
}

} // namespace

const char* value_type_name(value_type type)
{
    switch (type) {
    case value_type::float_value: return "float";
    case value_type::integer: return "integer";
    case value_type::boolean: return "boolean";
    case value_type::string: return "string";
    case value_type::wide_string: return "wide string";
    case value_type::table: return "table";
    case value_type::list: return "list";
    case value_type::no_data: return "no data";
    }
    return "?";
}

game_data read_game_data(std::span<const unsigned char> file, const name_list* names)
{
    const chunk_tree tree = read_chunk_tree(file);
    if (tree.version != 1 && tree.version != 4)
        throw format_error("game data tables in chunk files of version " +
                           std::to_string(tree.version) + " are not known");
    game_data result;
    result.older = tree.version == 1;
    const chunk& aegd = *only_chunk(tree, "AEGD", true);
    // A cut AEGD is fatal. The tree's other problems end up as warnings, except that a cut KEYS
    // also throws in the newer generation.
    require_whole(aegd);
    const chunk* keys_chunk = only_chunk(tree, "KEYS", false);
    for (const chunk_problem& problem : tree.problems)
        result.warnings.push_back(problem.message);

    std::unordered_map<std::uint64_t, std::string> keys;
    if (keys_chunk && !result.older) {
        require_whole(*keys_chunk);
        keys = read_keys(keys_chunk->data);
    }

    const auto payload = aegd.data;
    byte_cursor head(payload, "DATA AEGD");
    result.stored_checksum = head.u32();
    // Newer tables start right after the checksum and fill the payload; older ones state the
    // root's length in a second word, so the root starts at 8.
    std::size_t root_at = 4, root_end = payload.size();
    if (result.older) {
        const std::uint32_t stated = head.u32();
        if (stated > payload.size() - 8)
            throw format_error("the root table of DATA AEGD claims " + std::to_string(stated) +
                               " bytes where " + std::to_string(payload.size() - 8) + " remain");
        root_at = 8;
        root_end = 8 + std::size_t{stated};
    }
    if (root_end - root_at < 4)
        throw format_error("DATA AEGD is truncated: it has no root table");
    // The checksum word is left out in both generations; the older one also leaves out the length
    // word and any bytes after the stated root.
    result.computed_checksum = checksum(payload.subspan(root_at, result.older ? root_end - root_at
                                                                              : payload.size() - 4));
    // A mismatch is only a warning, and the tree is still read.
    if (result.computed_checksum != result.stored_checksum)
        result.warnings.push_back("the checksum of DATA AEGD does not match: stored " +
                                  hex_hash(result.stored_checksum, 8) + ", computed " +
                                  hex_hash(result.computed_checksum, 8));

    table_reader reader(payload, result.older, names, &keys);
    result.root.type = value_type::table;
    result.root.children = reader.children(root_at, root_end, 1);
    return result;
}

} // namespace formats
