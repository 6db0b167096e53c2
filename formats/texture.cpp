// Which kind of texture a chunk file holds, told by its chunks rather than its name: the older
// kinds by their top-level folder, the newer by a manifest anywhere in the tree.
#include "formats/texture.h"

#include <algorithm>

#include "formats/chunk_file.h"
#include "formats/format_error.h"
#include "formats/older_texture.h"
#include "formats/rrtex_texture.h"

namespace formats {

namespace {

bool ends_with_ascii_nocase(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - std::ptrdiff_t(suffix.size()),
                      [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

} // namespace

bool looks_like_texture(std::span<const unsigned char> file, std::string_view name)
{
    if (!has_chunk_signature(file))
        return false;
    for (std::string_view suffix : {".rrtex", ".rsh", ".rtx", ".wtp"})
        if (ends_with_ascii_nocase(name, suffix))
            return true;
    return false;
}

texture_description describe_texture(std::span<const unsigned char> file)
{
    const chunk_tree tree = read_chunk_tree(file);
    if (is_older_texture(tree))
        return describe_older_texture(tree);
    return describe_rrtex(tree);
}

texture_picture decode_texture(std::span<const unsigned char> file, unsigned mip)
{
    const chunk_tree tree = read_chunk_tree(file);
    if (is_older_texture(tree))
        return decode_older_texture(tree, mip);
    return decode_rrtex(tree, mip);
}

} // namespace formats
