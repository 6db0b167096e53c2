// Rows of a chunk tree, the kind of a game file, and the string table's search.
#include "preview/game_file_content.h"

#include "archive/name_text.h"
#include "io/utf16.h"

namespace preview {
namespace {

// Turns parsed game files into plain data for a view. One path flattens a chunk tree depth first,
// writing each folder just before its children, one depth deeper. Another sorts a file into a kind
// from its name and leading bytes. The last searches a string table and returns indexes into its
// entries, so texts are not copied.
void add_rows(const std::vector<formats::chunk>& chunks, unsigned depth,
              std::span<const unsigned char> file, std::vector<chunk_row>& rows)
{
    for (const formats::chunk& c : chunks) {
        chunk_row row;
        row.depth = depth;
        row.label = c.label();
        row.version = c.version;
        row.size = c.size;
        row.name = c.name;
        row.offset = c.offset;
        // Pointer subtraction, so the chunk's data must be a view into the same buffer as `file`:
        // a payload that starts 36 bytes in gives 36.
        row.data_offset = static_cast<std::size_t>(c.data.data() - file.data());
        row.data_length = c.data.size();
        row.folder = c.kind == formats::chunk_kind::folder;
        row.truncated = c.truncated;
        rows.push_back(std::move(row));
        add_rows(c.children, depth + 1, file, rows);
    }
}

// Folds only A to Z of `name`, so `extension` must be passed in lower case: "A.UCS" matches
// ".ucs".
bool has_extension(std::string_view name, std::string_view extension)
{
    if (name.size() < extension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

std::u16string folded(std::string_view utf8)
{
    std::u16string units = utf16_from_utf8(utf8);
    // Surrogate halves stay as they are, since one half alone is no character to fold.
    for (char16_t& u : units)
        if (u < 0xD800 || u > 0xDFFF)
            u = static_cast<char16_t>(lower_case(static_cast<wchar_t>(u)));
    return units;
}

} // namespace

std::vector<chunk_row> chunk_rows(const formats::chunk_tree& tree,
                                  std::span<const unsigned char> file)
{
    std::vector<chunk_row> rows;
    add_rows(tree.chunks, 0, file, rows);
    return rows;
}

game_file game_file_kind(std::span<const unsigned char> head, std::string_view name)
{
    // The name decides before the bytes are looked at, so a .ucs file needs no signature.
    if (has_extension(name, ".ucs"))
        return game_file::string_table;
    if (!formats::has_chunk_signature(head))
        return game_file::none;
    return has_extension(name, ".rgd") ? game_file::game_data : game_file::chunks;
}

std::vector<std::size_t> matching_entries(const formats::string_table& table,
                                          std::string_view search)
{
    const std::u16string wanted = folded(search);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const formats::string_entry& e = table.entries[i];
        // Numbers match as decimal text anywhere: "12" finds 112 and 120.
        if (wanted.empty() || folded(std::to_string(e.number)).find(wanted) != std::u16string::npos ||
            folded(e.text).find(wanted) != std::u16string::npos)
            hits.push_back(i);
    }
    return hits;
}

} // namespace preview
