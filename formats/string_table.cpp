// Reading string tables line by line, keeping every line of text somewhere.
#include "formats/string_table.h"

#include <unordered_set>

#include "io/utf16.h"

namespace formats {
namespace {

// Without a byte-order mark the bytes are read as little-endian from offset 0, so no text is lost
// to a missing mark.
std::u16string units_of(std::span<const unsigned char> file, std::vector<std::string>& problems)
{
    bool big = false;
    std::size_t at = 0;
    if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
        at = 2;
    } else if (file.size() >= 2 && file[0] == 0xFE && file[1] == 0xFF) {
        at = 2;
        big = true;
    }
    std::u16string units;
    units.reserve((file.size() - at) / 2);
    // The subtraction cannot wrap: `at` starts at 2 only when two bytes exist and moves on only
    // when two remain. The bytes 41 00 give 0x0041, or 0x4100 after a big-endian mark.
    for (; file.size() - at >= 2; at += 2)
        units += static_cast<char16_t>(big ? file[at] << 8 | file[at + 1]
                                           : file[at] | file[at + 1] << 8);
    if (at < file.size()) {
        // The odd byte leaves a visible replacement character in the text as well as a problem.
        units += u'\uFFFD';
        problems.push_back("the file ends in half a character");
    }
    return units;
}

bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

string_table read_string_table(std::span<const unsigned char> file)
{
    string_table table;
    const std::string text = utf8_from_utf16(units_of(file, table.problems));
    std::unordered_set<std::uint64_t> numbers;
    std::string_view rest = text;
    std::size_t line_number = 0;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // A last line without LF must take all that is left: npos + 1 wraps to 0, which would
        // remove nothing and loop forever.
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        // Counted before blank lines are skipped, so that messages give the line's place in the
        // file.
        ++line_number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (blank(line))
            continue;

        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        // The length is tested first, so a line that is only a number never reads past its end.
        const bool separated = digits == line.size() || line[digits] == '\t' || line[digits] == ' ';
        // Nineteen digits always fit in 64 bits, twenty may not; leading zeros count towards the
        // limit.
        if (digits == 0 || digits > 19 || !separated) {
            const std::string where = "line " + std::to_string(line_number);
            if (table.entries.empty()) {
                // Nothing to join it to: the message keeps its text.
                table.problems.push_back(where + " has no number: " + std::string(line));
            } else {
                table.problems.push_back(where + " has no number: joined to entry " +
                                         std::to_string(table.entries.back().number));
                table.entries.back().text += '\n';
                table.entries.back().text += line;
            }
            continue;
        }
        std::uint64_t number = 0;
        for (std::size_t i = 0; i < digits; ++i)
            number = number * 10 + static_cast<unsigned>(line[i] - '0');
        std::string_view entry_text = line.substr(digits);
        // Only one TAB is the separator, so "7<TAB><TAB>x" keeps a TAB before the x, while "7   x"
        // loses all its spaces. The minimum covers a number followed by spaces alone, where the
        // search gives npos.
        if (entry_text.starts_with('\t'))
            entry_text.remove_prefix(1);
        else
            entry_text.remove_prefix(std::min(entry_text.size(),
                                              entry_text.find_first_not_of(' ')));
        if (!numbers.insert(number).second)
            table.problems.push_back("line " + std::to_string(line_number) + ": number " +
                                     std::to_string(number) + " is given again");
        table.entries.push_back({number, std::string(entry_text)});
    }
    return table;
}

std::string string_table_text(const string_table& table)
{
    std::string out;
    for (const string_entry& e : table.entries) {
        out += std::to_string(e.number);
        out += '\t';
        out += e.text;
        out += '\n';
    }
    return out;
}

} // namespace formats
