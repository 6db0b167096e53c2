// tarnwick-cli chunks: the chunk tree of one file, one line per chunk, indented by its depth.
#include <cstdio>
#include <stdexcept>

#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "cli/entry_bytes.h"
#include "formats/chunk_file.h"
#include "formats/format_error.h"

namespace {

// Prints each chunk before its children, two spaces deeper per level, so a chunk at depth 2 starts
// after four spaces. The recursion goes as deep as the tree does.
void print_chunks(const std::vector<formats::chunk>& chunks, unsigned depth)
{
    for (const formats::chunk& c : chunks) {
        std::string line(2 * depth, ' ');
        line += c.label() + " v" + std::to_string(c.version) + ", " + std::to_string(c.size) +
                " bytes at " + std::to_string(c.offset);
        if (c.truncated)
            line += " (truncated)";
        if (!c.name.empty())
            line += ": " + c.name;
        std::printf("%s\n", printable(line).c_str());
        print_chunks(c.children, depth + 1);
    }
}

} // namespace

int run_chunks(const Archive& archive, const std::string& path)
{
    const found_item found = find_item(archive, path);
    if (!found.is_file)
        throw std::runtime_error("Not a file in the archive: " + path);
    const std::string shown = normalized_path(path);
    const entry_bytes content = read_entry_bytes(archive, found.item, shown);
    formats::chunk_tree tree;
    // A format error is passed on with the file's path in front, and nothing has been printed by
    // then. Lesser problems come back in the tree instead and are reported after it.
    try {
        tree = formats::read_chunk_tree(content.bytes);
    } catch (const formats::format_error& error) {
        throw std::runtime_error(shown + ": " + error.what());
    }
    print_chunks(tree.chunks, 0);
    // Standard output is buffered, so it is flushed first to put the problems after the tree when
    // both streams go to one place.
    std::fflush(stdout);
    for (const formats::chunk_problem& problem : tree.problems)
        std::fprintf(stderr, "tarnwick-cli: %s\n", printable(shown + ": " + problem.message).c_str());
    return tree.problems.empty() ? 0 : 1;
}
