// Seeds of the chunk-file targets: containers of every version, nested, named and damaged, all
// made with the test-support chunk writer.
#include "fuzz/chunk_seeds.h"

#include <cstdio>
#include <fstream>

#include "testsupport/game_data_writer.h"

using namespace chunk_test;

namespace {

// The folders are made first because opening a file for writing does not create them.
void save(const std::filesystem::path& path, const byte_buffer& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s\n", path.c_str());
}

// Covers an empty data chunk, a folder inside a folder, a name with backslashes and a second chunk
// at the top level.
std::vector<chunk_spec> nested_tree()
{
    return {folder_chunk("TSET", 1,
                         {data_chunk("DATA", 4, {}),
                          folder_chunk("TXTR", 2, {data_chunk("TMAN", 2, byte_buffer(12, 7))},
                                       "ui\\icons\\example_icon")}),
            data_chunk("TAIL", 1, {1, 2, 3})};
}

} // namespace

// Fixed names under two subfolders of `root`, so a second run overwrites the files of the first.
void save_chunk_seeds(const std::filesystem::path& root)
{
    const std::filesystem::path chunks = root / "chunks";
    for (const unsigned version : {1u, 3u, 4u})
        save(chunks / ("v" + std::to_string(version)), make_chunk_file(nested_tree(), version));
    byte_buffer cut = make_chunk_file(nested_tree());
    // Nine bytes are more than the three data bytes of TAIL, the last chunk in the tree.
    cut.resize(cut.size() - 9);
    save(chunks / "cut", cut);
    // Built from the inside out: each round wraps the tree so far in one more folder, so LEAF ends
    // up 71 levels down, counting the top as 1.
    chunk_spec deep = data_chunk("LEAF", 1, {0});
    for (int i = 0; i < 70; ++i)
        deep = folder_chunk("NEST", 1, {deep});
    save(chunks / "deep", make_chunk_file({deep}));

    const std::filesystem::path tables = root / "game_data";
    for (const bool older : {false, true}) {
        std::vector<formats::game_data_entry> children = {
            entry("health", integer_value(250)),
            entry("max_speed", float_value(4.5f)),
            entry("flying", boolean_value(true)),
            entry("ui_name", string_value("Spear")),
            entry("tooltip", wide_value("Spear thrower")),
            entry("weapon_bag", table_value({entry("damage", float_value(1.0f))})),
        };
        // The two kinds differ in their last child: the older has an entry without data, the newer
        // a list whose two entries share one name.
        children.push_back(older ? entry("none", no_data_value())
                                 : entry("squads", list_value({entry("squad", integer_value(1)),
                                                               entry("squad", integer_value(2))})));
        const byte_buffer file = make_game_data_file(table_value(children), older);
        save(tables / (older ? "older" : "newer"), file);
        // Cut from a copy after the whole file is saved, so each damaged seed has a sound twin
        // that differs only in its last five bytes.
        byte_buffer cut = file;
        cut.resize(cut.size() - 5);
        save(tables / (older ? "older-cut" : "newer-cut"), cut);
    }
}
