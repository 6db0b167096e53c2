// Fuzz target: arbitrary bytes as a game data table, and the tree read as JSON. Either a message
// or a tree; never a read outside the input, never a nesting past the bound.
#include <cstdint>
#include <cstdlib>

#include "formats/format_error.h"
#include "formats/game_data.h"
#include "formats/game_data_json.h"
#include "formats/name_list.h"

namespace {

unsigned depth_of(const formats::game_data_value& v)
{
    unsigned deepest = 0;
    for (const formats::game_data_entry& e : v.children)
        deepest = std::max(deepest, depth_of(e.value));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const formats::name_list names = formats::name_list::parse("health\nmax_speed\n0x1=one\n");
    try {
        const formats::game_data table = formats::read_game_data({data, size}, &names);
        if (depth_of(table.root) > formats::max_game_data_depth + 1)
            std::abort();
        volatile std::size_t sink = formats::game_data_json(table.root).size();
        (void)sink;
    } catch (const formats::format_error&) {
    }
    return 0;
}
