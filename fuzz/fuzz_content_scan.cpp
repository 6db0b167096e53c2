// Fuzz target: searching arbitrary content for a text. The first input byte picks the text,
// whether case is ignored and the size of the pieces the content comes in; the rest is the
// content. However it is cut into pieces, the same lines must be found.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/content_scanner.h"

namespace {

std::vector<std::string> scan(const std::uint8_t* data, std::size_t size, const content_query& query,
                              std::size_t piece)
{
    std::vector<std::string> found;
    content_scanner scanner(query, "a.txt", [&](std::uint64_t line, std::string_view text) {
        // A piece of a line is at most the limit, and each byte decodes to at most 4 bytes.
        if (text.size() > 4 * content_line_limit)
            std::abort();
        found.push_back(std::to_string(line) + ":" + std::string(text));
        return true;
    });
    for (std::size_t at = 0; at < size && !scanner.done(); at += piece)
        scanner.push(data + at, std::min(piece, size - at));
    scanner.finish();
    if (scanner.binary_match())
        found.push_back("binary");
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // "\xE2\x82\xAC" "x" is two literals so that the escape ends before the x; "A\0" is two
    // bytes, the NUL included.
    static const char* const texts[] = {"a", "ab", "\xC3\xA9", ("\xE2\x82\xAC" "x"), "A\0", "\r"};
    const std::uint8_t pick = data[0];
    const content_query query{std::string(texts[pick % 6], pick % 6 == 4 ? 2 : std::char_traits<char>::length(texts[pick % 6])),
                              (pick & 0x08) != 0};
    const std::size_t pieces[] = {1, 2, 3, 7, 64, 4096};
    const std::vector<std::string> whole = scan(data + 1, size - 1, query, size);
    if (scan(data + 1, size - 1, query, pieces[(pick >> 4) % 6]) != whole)
        std::abort();
    return 0;
}
