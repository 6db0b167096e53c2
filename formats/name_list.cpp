// Parsing a name list line by line.
#include "formats/name_list.h"

#include "formats/key_hash.h"
#include "io/utf16.h"

namespace formats {
namespace {

// Cuts spaces, tabs and carriage returns from both ends, so a file with CRLF line ends parses like
// one with LF. The result is a view into the caller's text, not a copy.
std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

name_list name_list::parse(std::string_view text)
{
    name_list list;
    // A byte order mark left in place would join the first line and change its hash.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t line_number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline takes the whole rest of the text, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Counted before blank lines and comments are skipped, so problem texts give the line's
        // place in the file.
        ++line_number;
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string name = utf8_from_utf16(utf16_from_utf8(line));
        // Both the prefix and an '=' are needed for a pair: "0x1F" alone is hashed as a plain
        // name.
        if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X') &&
            line.find('=') != std::string_view::npos) {
            // The first '=' splits the pair, so the name itself may contain more of them.
            const std::size_t equals = line.find('=');
            const std::string_view digits = trimmed(line.substr(2, equals - 2));
            const std::string_view pair_name = trimmed(line.substr(equals + 1));
            std::uint64_t hash = 0;
            // Eight hex digits fill 32 bits, so the cast to the key type below loses nothing.
            bool good = !digits.empty() && digits.size() <= 8 && !pair_name.empty();
            for (const char c : digits) {
                if (hex_digit(c) < 0)
                    good = false;
                else
                    hash = hash << 4 | static_cast<unsigned>(hex_digit(c));
            }
            if (!good) {
                list.problems_.push_back("line " + std::to_string(line_number) +
                                         ": not a hash of up to 8 hex digits and a name: " + name);
                continue;
            }
            list.add(static_cast<std::uint32_t>(hash),
                     utf8_from_utf16(utf16_from_utf8(pair_name)));
            continue;
        }
        list.add(older_key_hash(line), name); // the bytes as written are what the tables hash
    }
    return list;
}

void name_list::add(std::string_view name) { add(older_key_hash(name), name); }

// try_emplace leaves an existing entry alone, which is how the first name for a hash wins, whether
// it came from a pair or a plain line.
void name_list::add(std::uint32_t hash, std::string_view name) { names_.try_emplace(hash, name); }

// The pointer stays valid through later adds, since unordered_map does not move its elements when
// it rehashes, but not beyond the list itself.
const std::string* name_list::find(std::uint32_t hash) const
{
    const auto it = names_.find(hash);
    return it == names_.end() ? nullptr : &it->second;
}

} // namespace formats
