// Formatting of sizes and blocks and the byte order of names for the file list.
#include "models/file_list_format.h"

#include <algorithm>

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

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

signed char folded(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return static_cast<signed char>(c);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Bytes as they are, each signed: the order of names that the natural order finds equal.
int compare_bytes(range<const char*> a, range<const char*> b)
{
    const std::size_t common = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<signed char>(a.begin[i]);
        const auto y = static_cast<signed char>(b.begin[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.length() == b.length())
        return 0;
    return a.length() < b.length() ? -1 : 1;
}

} // namespace

int compare_names(range<const char*> a, range<const char*> b)
{
    const char* p = a.begin;
    const char* q = b.begin;
    while (p != a.end && q != b.end) {
        if (is_digit(*p) && is_digit(*q)) {
            // Two numbers: without their leading zeros, the longer is larger, then digit by digit.
            while (p != a.end && *p == '0')
                ++p;
            while (q != b.end && *q == '0')
                ++q;
            const char* p_end = p;
            const char* q_end = q;
            while (p_end != a.end && is_digit(*p_end))
                ++p_end;
            while (q_end != b.end && is_digit(*q_end))
                ++q_end;
            if (p_end - p != q_end - q)
                return p_end - p < q_end - q ? -1 : 1;
            for (; p != p_end; ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;
            continue;
        }
        const signed char x = folded(*p);
        const signed char y = folded(*q);
        if (x != y)
            return x < y ? -1 : 1;
        ++p;
        ++q;
    }
    if (p != a.end || q != b.end)
        return p != a.end ? 1 : -1;
    return sign(compare_bytes(a, b));
}
