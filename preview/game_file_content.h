// What the preview shows of the game's own files: a chunk file's tree, a game data table's tree
// of values and a string table's entries, read from the whole file without any window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/chunk_file.h"
#include "formats/string_table.h"

namespace preview {

// One chunk of a chunk file's tree, in file order, a folder before its children.
struct chunk_row {
    unsigned depth = 0;   // 0 for the top level
    std::string label;    // "FOLD TXTR"
    std::uint32_t version = 0;
    std::uint32_t size = 0; // as declared
    std::string name;
    std::size_t offset = 0;      // of the header in the file
    std::size_t data_offset = 0; // of the payload in the file, as far as it is there
    std::size_t data_length = 0;
    bool folder = false;
    bool truncated = false;
};

std::vector<chunk_row> chunk_rows(const formats::chunk_tree& tree,
                                  std::span<const unsigned char> file);

// A hostile file may hold millions of empty chunks or values; a window's tree of them shows this
// many and counts the rest.
inline constexpr std::size_t max_chunk_tree_rows = 10000;

enum class game_file { none, chunks, game_data, string_table };

// A string table by its name (.ucs), a game data table by its name (.rgd) and the chunk-file
// signature, any other chunk file by the signature alone.
game_file game_file_kind(std::span<const unsigned char> head, std::string_view name);

// The entries of `table` whose number or text holds `search`, ignoring case (the same in every
// locale); every entry for an empty search.
std::vector<std::size_t> matching_entries(const formats::string_table& table,
                                          std::string_view search);

} // namespace preview
