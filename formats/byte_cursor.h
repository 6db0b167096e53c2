// Bounds-checked little-endian reads from a byte span: every read checks what is left first and
// throws format_error with the caller's context, so a decoder never reads past its chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "formats/format_error.h"

namespace formats {

// Keeps position_ at or below bytes_.size(): the constructor, seek and take each check before
// going on, so remaining() cannot wrap. The cursor only views the bytes, which must outlive it.
class byte_cursor {
public:
    // `what` names the structure in messages ("chunk DATA KEYS").
    byte_cursor(std::span<const unsigned char> bytes, std::string what, std::size_t position = 0)
        : bytes_(bytes), what_(std::move(what)), position_(position)
    {
        if (position_ > bytes_.size())
            fail(position_, 0);
    }

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    std::span<const unsigned char> bytes() const { return bytes_; }

    void seek(std::size_t position)
    {
        if (position > bytes_.size())
            fail(position, 0);
        position_ = position;
    }
    std::span<const unsigned char> take(std::size_t count)
    {
        // Compared with what is left instead of adding to position_, so a huge count cannot wrap
        // past the check. A failed take leaves the position where it was.
        if (count > remaining())
            fail(position_, count);
        const auto part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }
    std::uint8_t u8() { return take(1)[0]; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(take(2))); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(take(4))); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return little(take(8)); }
    float f32()
    {
        // Copies the bit pattern, not the numeric value: 0x3F800000 becomes 1.0.
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A bad start or seek passes a count of 0, since no bytes were asked for.
    [[noreturn]] void fail(std::size_t at, std::size_t count) const
    {
        throw format_error(what_ + " is truncated: " + std::to_string(count) +
                           " bytes needed at offset " + std::to_string(at) + " of " +
                           std::to_string(bytes_.size()));
    }

private:
    // Works from the last byte down, so the first ends up lowest: 0x34, 0x12 gives 0x12, then
    // 0x1234. More than 8 bytes would push the high ones out.
    static std::uint64_t little(std::span<const unsigned char> part)
    {
        std::uint64_t value = 0;
        for (std::size_t i = part.size(); i-- > 0;)
            value = value << 8 | part[i];
        return value;
    }

    std::span<const unsigned char> bytes_;
    std::string what_;
    std::size_t position_ = 0;
};

} // namespace formats
