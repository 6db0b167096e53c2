// Grouped digits and sizes in units, made by hand so that no locale's separators creep in.
#include "archive/number_text.h"

#include <cmath>

// Turns counts and sizes into text by placing separators between std::to_string digits.
// format_count does the grouping for the other two; format_byte_size hands values below 1024 to
// format_exact_bytes and scales larger ones to a unit.
std::string format_count(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: "1234567" gets one at i =
        // 1 (six left) and at i = 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text.push_back(' ');
        text.push_back(digits[i]);
    }
    return text;
}

std::string format_exact_bytes(std::uint64_t value)
{
    return format_count(value) + (value == 1 ? " byte" : " bytes");
}

std::string format_byte_size(std::uint64_t value)
{
    if (value < 1024)
        return format_exact_bytes(value);
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    constexpr std::size_t last = sizeof units / sizeof units[0] - 1;
    std::size_t unit = 0;
    double scaled = static_cast<double>(value) / 1024.0;
    while (scaled >= 1024.0 && unit < last) {
        scaled /= 1024.0;
        ++unit;
    }
    // Rounded as shown: 9.96 KB reads "10 KB", and 1023.6 KB "1.0 MB".
    const auto tenths = static_cast<std::uint64_t>(std::llround(scaled * 10.0));
    if (tenths < 100)
        return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + ' ' + units[unit];
    auto whole = static_cast<std::uint64_t>(std::llround(scaled));
    // TB has no larger unit, so there the number simply grows, as in "2 000 TB".
    if (whole >= 1024 && unit < last)
        return std::string("1.0 ") + units[unit + 1];
    return format_count(whole) + ' ' + units[unit];
}
