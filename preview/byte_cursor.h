// Bounds-checked reads of little- and big-endian numbers from untrusted bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace preview {

using bytes_view = std::span<const unsigned char>;

// Empty when [offset, offset + width) is not inside `bytes`; the check cannot wrap.
inline std::optional<std::uint32_t> read_le(bytes_view bytes, std::size_t offset, unsigned width)
{
    if (offset > bytes.size() || width > bytes.size() - offset)
        return std::nullopt;
    std::uint32_t value = 0;
    for (unsigned i = width; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

inline std::optional<std::uint32_t> read_be(bytes_view bytes, std::size_t offset, unsigned width)
{
    if (offset > bytes.size() || width > bytes.size() - offset)
        return std::nullopt;
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

inline bool starts_with(bytes_view bytes, std::initializer_list<unsigned char> magic)
{
    if (bytes.size() < magic.size())
        return false;
    std::size_t i = 0;
    for (unsigned char b : magic)
        if (bytes[i++] != b)
            return false;
    return true;
}

} // namespace preview
