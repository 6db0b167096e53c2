// Builds the deep and the slash-heavy hierarchies.
#include "testsupport/hostile_trees.h"

#include <utility>

namespace sga_test {

ArchiveSpec deep_shared_name_tree(unsigned levels, std::size_t name_length, char fill)
{
    const std::string name(name_length, fill);
    // The writer lays directories out breadth-first with the root first, so the root's stored
    // name sits at offset 0 of the string table; the chain points there and stores nothing.
    DirSpec chain{.name = name, .files = {{.name = "bottom.dds", .content = to_bytes("dds")}}};
    chain.stored_name = "";
    chain.name_offset = 0;
    for (unsigned level = 1; level < levels; ++level) {
        DirSpec parent{.name = name};
        parent.stored_name = "";
        parent.name_offset = 0;
        parent.dirs.push_back(std::move(chain));
        chain = std::move(parent);
    }
    DirSpec root;
    root.stored_name = name;
    if (levels > 0)
        root.dirs.push_back(std::move(chain));

    ArchiveSpec recipe;
    recipe.entry_points = {{"Deep", std::move(root)}};
    recipe.record_paths = false;
    return recipe;
}

ArchiveSpec slash_name_tree(unsigned count, std::size_t repeats)
{
    std::string name;
    name.reserve(repeats * 2 + 5);
    for (std::size_t i = 0; i < repeats; ++i)
        name += "a/";
    name += "x.txt";

    // The root's empty stored name takes offset 0 of the string table and the first file's
    // name follows at 1: the other files point there too.
    DirSpec root;
    for (unsigned i = 0; i < count; ++i) {
        root.files.push_back({.name = i == 0 ? name : std::string(), .content = to_bytes("x")});
        if (i > 0)
            root.files.back().name_offset = 1;
    }
    root.files.push_back({.name = "last.dds", .content = to_bytes("dds")});
    ArchiveSpec recipe;
    recipe.entry_points = {{"Slash", std::move(root)}};
    recipe.record_paths = false;
    return recipe;
}

} // namespace sga_test
