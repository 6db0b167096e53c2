// Bounds-checked reads of little- and big-endian numbers from untrusted bytes, at offsets or in
// sequence.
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

// Reads in sequence. A read past the end gives zeros and trips `failed`, which stays set, so that
// a decoder may read a whole record and check once.
class byte_cursor {
public:
    explicit byte_cursor(bytes_view bytes, std::size_t position = 0) : m_bytes(bytes)
    {
        seek(position);
    }

    std::uint32_t u8() { return take(1); }
    std::uint32_t u16le() { return take(2); }
    std::uint32_t u32le() { return take(4); }

    // The next `count` bytes, or an empty view (and `failed`) when fewer are left.
    bytes_view bytes(std::size_t count)
    {
        if (count > m_bytes.size() - m_position) {
            m_failed = true;
            m_position = m_bytes.size();
            return {};
        }
        const bytes_view out = m_bytes.subspan(m_position, count);
        m_position += count;
        return out;
    }

    void skip(std::size_t count) { bytes(count); }

    void seek(std::size_t position)
    {
        if (position > m_bytes.size()) {
            m_failed = true;
            position = m_bytes.size();
        }
        m_position = position;
    }

    std::size_t position() const { return m_position; }
    std::size_t left() const { return m_bytes.size() - m_position; }
    bool failed() const { return m_failed; }

private:
    std::uint32_t take(unsigned width)
    {
        const auto value = read_le(m_bytes, m_position, width);
        if (!value) {
            m_failed = true;
            m_position = m_bytes.size();
            return 0;
        }
        m_position += width;
        return *value;
    }

    bytes_view m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace preview
