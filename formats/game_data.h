// Game data tables: a tree of keyed, typed values stored in a chunk file's DATA AEGD, in two
// generations. The newer one (container version 4) keys its values by 64-bit hashes and carries
// their names in DATA KEYS; the older one (container version 1) keys them by 32-bit hashes of
// names it does not carry, which a user's name list may supply.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formats {

class name_list;

enum class value_type { float_value, integer, boolean, string, wide_string, table, list, no_data };

struct game_data_entry;

struct game_data_value {
    value_type type = value_type::table;
    float number = 0;        // float_value
    std::int32_t integer = 0; // integer
    bool boolean = false;     // boolean
    std::string text;         // string and wide_string, as UTF-8
    // table: keyed children (keys unique in well-formed files); list: ordered children whose
    // keys may repeat. Both in the order stored.
    std::vector<game_data_entry> children;

    friend bool operator==(const game_data_value&, const game_data_value&) = default;
};

struct game_data_entry {
    std::uint64_t hash = 0;
    // The key's name, or "0x" and its hash in hex (16 digits for the newer tables, 8 for the
    // older) when no name is known.
    std::string name;
    bool named = false;
    game_data_value value;

    friend bool operator==(const game_data_entry&, const game_data_entry&) = default;
};

struct game_data {
    bool older = false; // the generation with 32-bit hashes and no names of its own
    game_data_value root;
    std::uint32_t stored_checksum = 0, computed_checksum = 0;
    // Things read past rather than refused: a checksum that does not match, damage in chunks
    // the table does not need.
    std::vector<std::string> warnings;
};

// Names the type as messages and the window show it: "float", "integer", "boolean", "string",
// "wide string", "table", "list", "no data".
const char* value_type_name(value_type type);

// Reads a game data table file. `names` names the older generation's keys (the newer carries its
// own). Throws format_error: not a chunk file, no or two DATA AEGD, a chunk it needs truncated,
// a count, offset or value outside its table, an unknown value type, nesting deeper than 64.
game_data read_game_data(std::span<const unsigned char> file, const name_list* names = nullptr);

// Game data tables nest values no deeper than this.
inline constexpr unsigned max_game_data_depth = 64;

} // namespace formats
