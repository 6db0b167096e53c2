// String tables: UTF-16 text, one entry a line, a decimal number, a TAB and the entry's text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formats {

struct string_entry {
    std::uint64_t number = 0;
    std::string text; // UTF-8
    friend bool operator==(const string_entry&, const string_entry&) = default;
};

struct string_table {
    std::vector<string_entry> entries; // in the order of the file
    // Lines read past: without a number (joined to the entry before), a number given again
    // (both entries kept), half a character at the end.
    std::vector<std::string> problems;
};

// Little-endian unless the file starts with the big-endian byte-order mark; CR LF or LF ends a
// line; blank lines are skipped. Never throws: what it cannot read is in `problems`.
string_table read_string_table(std::span<const unsigned char> file);

// The table as UTF-8 text, "number<TAB>text" a line, each line ending in LF.
std::string string_table_text(const string_table& table);

} // namespace formats
