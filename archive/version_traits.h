// Per-version access to the fields that only some SGA versions have, as optional values, so one
// body of code serves every version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "archive/sga_structs.h"
#include "io/range.h"

template <unsigned V>
struct version_traits {
    using header = sga_structs::header_t<V>;
    using data_header = sga_structs::data_header_t<V>;
    using entry_point = sga_structs::entry_point_t<V>;
    using directory = sga_structs::directory_t<V>;
    using file = sga_structs::file_t<V>;

    static constexpr unsigned version = V;

    // Versions 2 and 4 were written with 138-byte entry points as well as the 140 their layout
    // gives; the opener tells them apart.
    static constexpr bool entry_point_stride_varies = V == 2 || V == 4;

    static std::optional<std::uint32_t> platform(const header& h)
    {
        if constexpr (requires { h.platform; })
            return h.platform.value();
        else
            return std::nullopt;
    }

    // Where the version has no data_header_offset, the data header follows the file header.
    static std::uint64_t data_header_position(const header& h)
    {
        if constexpr (requires { h.data_header_offset; })
            return h.data_header_offset.value();
        else
            return sizeof(header);
    }

    static std::optional<std::uint32_t> modification_time(const file& f)
    {
        if constexpr (requires { f.modification_time; })
            return f.modification_time.value();
        else
            return std::nullopt;
    }

    static std::optional<std::uint32_t> block_offset(const file& f)
    {
        if constexpr (requires { f.block_offset; })
            return f.block_offset.value();
        else
            return std::nullopt;
    }

    static std::optional<std::uint32_t> block_table_offset(const data_header& d)
    {
        if constexpr (requires { d.block_table_offset; })
            return d.block_table_offset.value();
        else
            return std::nullopt;
    }

    // Entries lie at the header's data_offset plus the record's; where both are 32-bit (below
    // version 9) the sum is formed in 32 bits, as the format's own readers do.
    static std::uint64_t entry_offset(const header& h, const file& f)
    {
        if constexpr (sizeof f.data_offset == 8)
            return h.data_offset.value() + f.data_offset.value();
        else
            return static_cast<std::uint32_t>(h.data_offset.value() + f.data_offset.value());
    }

    // Content that cannot be read without a key: a storage byte whose high four bits are set.
    static bool encrypted(const file& f)
    {
        if constexpr (requires { f.storage; })
            return (f.storage >> 4) != 0;
        else
            return false;
    }

    // The low four bits of the storage byte, where the version has one.
    static std::optional<std::uint8_t> storage_kind(const file& f)
    {
        if constexpr (requires { f.storage; })
            return static_cast<std::uint8_t>(f.storage & 0x0F);
        else
            return std::nullopt;
    }

    // The record's verification kind and CRC-32, where the version keeps them in the record.
    static std::optional<std::uint8_t> verification(const file& f)
    {
        if constexpr (requires { f.verification; })
            return f.verification;
        else
            return std::nullopt;
    }

    static std::optional<std::uint32_t> record_crc(const file& f)
    {
        if constexpr (requires { f.crc; })
            return f.crc.value();
        else
            return std::nullopt;
    }

    // Versions 2, 4 and 5 put a header before each file's data that ends with the CRC-32 of
    // its content.
    static constexpr bool crc_before_data = V <= 5;

    // The archive's display name, 64 UTF-16LE code units of the header: after a 16-byte
    // checksum in versions 2, 4 and 5, right after the version in the others.
    static range<const unsigned char*> archive_name(const header& h)
    {
        constexpr std::size_t at = V <= 5 ? 28 : 12;
        constexpr std::size_t length = 128;
        static_assert(offsetof(header, unread_12) == 12);
        static_assert(at - 12 + length <= sizeof h.unread_12.bytes);
        const unsigned char* begin = h.unread_12.bytes + (at - 12);
        return {begin, begin + length};
    }
};
