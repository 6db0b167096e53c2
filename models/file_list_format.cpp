// Formatting of sizes and blocks and the byte order of names for the file list.
#include "models/file_list_format.h"

#include <algorithm>

// Turns sizes and raw bytes into text and orders names byte by byte, in three functions that share
// no state.
std::string format_size(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left, this one included, are a multiple of three:
        // 1234567 gets one at i = 1 (6 left) and i = 4 (3 left). Without i > 0, 123 would begin
        // with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.push_back(' ');
        text.push_back(digits[i]);
    }
    return text;
}

std::string format_hex(range<const unsigned char*> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.length() * 2);
    for (const unsigned char* p = bytes.begin; p != bytes.end; ++p) {
        text.push_back(digits[*p >> 4]);
        text.push_back(digits[*p & 0x0F]);
    }
    return text;
}

int compare_names(range<const char*> a, range<const char*> b)
{
    const std::size_t common = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < common; ++i) {
        // As signed values 0xE9 is -23 and 'A' is 65, so 0xE9 orders first.
        const auto x = static_cast<signed char>(a.begin[i]);
        const auto y = static_cast<signed char>(b.begin[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.length() == b.length())
        return 0;
    return a.length() < b.length() ? -1 : 1;
}
