// lookup2 over a key name: three 32-bit lanes fed twelve bytes at a time, then the tail.
#include "formats/key_hash.h"

namespace formats {
namespace {

void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

std::uint32_t byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::uint32_t word(std::string_view s, std::size_t at)
{
    return byte(s, at) | byte(s, at + 1) << 8 | byte(s, at + 2) << 16 | byte(s, at + 3) << 24;
}

} // namespace

std::uint32_t older_key_hash(std::string_view name)
{
    std::uint32_t a = 0x9E3779B9u, b = 0x9E3779B9u, c = 0;
    std::size_t at = 0;
    for (; name.size() - at >= 12; at += 12) {
        a += word(name, at);
        b += word(name, at + 4);
        c += word(name, at + 8);
        mix(a, b, c);
    }
    c += static_cast<std::uint32_t>(name.size());
    const std::size_t tail = name.size() - at;
    for (std::size_t i = 0; i < tail; ++i) {
        const std::uint32_t v = byte(name, at + i);
        if (i < 4)
            a += v << (8 * i);
        else if (i < 8)
            b += v << (8 * (i - 4));
        else
            c += v << (8 * (i - 7)); // the lowest byte of c holds the length
    }
    mix(a, b, c);
    return c;
}

} // namespace formats
