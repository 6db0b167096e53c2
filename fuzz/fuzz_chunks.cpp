// Fuzz target: arbitrary bytes as a chunk file. Either a message or a tree whose every span lies
// inside the input and inside its parent; never a read outside the input.
#include <cstdint>
#include <cstdlib>

#include "formats/chunk_file.h"
#include "formats/format_error.h"

namespace {

void check(const formats::chunk& c, const unsigned char* begin, const unsigned char* end,
           unsigned depth)
{
    if (depth > formats::max_chunk_depth + 1 || c.data.data() < begin ||
        c.data.data() + c.data.size() > end || (!c.truncated && c.data.size() != c.size))
        std::abort();
    volatile std::size_t sink = c.name.size() + c.id_text().size();
    (void)sink;
    for (const formats::chunk& child : c.children)
        check(child, c.data.data(), c.data.data() + c.data.size(), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const formats::chunk_tree tree = formats::read_chunk_tree({data, size});
        for (const formats::chunk& c : tree.chunks)
            check(c, data, data + size, 1);
    } catch (const formats::format_error&) {
    }
    return 0;
}
