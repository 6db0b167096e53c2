// Storage names and stored CRC-32s, read as the test reads them.
#include "archive/entry_facts.h"

#include <algorithm>
#include <cstring>

// Tells how an entry is stored and where its CRC-32 lies, led by entry.crc: packed coverage takes
// it from the record, content coverage from the bytes just before the data, and other coverage
// gives none. crc_evidently_kept uses the same split, but for content coverage also wants the
// entry's name in that header.
std::string storage_name(const entry_location& entry)
{
    switch (entry.storage()) {
    case entry_storage::stored:
        return "stored";
    case entry_storage::zlib:
        return "zlib";
    case entry_storage::brotli:
        return "Brotli";
    case entry_storage::unknown:
        break;
    }
    return "kind " + std::to_string(entry.storage_kind.value_or(0));
}

std::optional<std::uint32_t> stored_crc(File& archive_file, const entry_location& entry)
{
    if (entry.crc == crc_coverage::packed)
        return entry.record_crc;
    if (entry.crc != crc_coverage::content)
        return std::nullopt;
    unsigned char bytes[4];
    // The offset is tested first, so that offset - 4 cannot fall before the start of the file.
    if (entry.offset < per_file_header_size || !archive_file.read(entry.offset - 4, 4, bytes))
        return std::nullopt;
    // Little-endian whatever the host: bytes 78 56 34 12 give 0x12345678.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
           std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}

bool crc_evidently_kept(File& archive_file, const entry_location& entry, range<const char*> name)
{
    if (entry.crc == crc_coverage::packed)
        return true;
    if (entry.crc != crc_coverage::content || entry.offset < per_file_header_size)
        return false;
    constexpr std::size_t name_part = 256;
    unsigned char header[name_part];
    if (!archive_file.read(entry.offset - per_file_header_size, name_part, header))
        return false;
    const std::size_t length = static_cast<std::size_t>(name.end - name.begin);
    // An empty name would match any name part full of zeros, which proves nothing.
    if (length == 0)
        return false;
    // A 300-byte name is compared from its byte 44 on, leaving no padding to check.
    const std::size_t kept = std::min(length, name_part);
    return std::memcmp(header, name.end - kept, kept) == 0 &&
           std::all_of(header + kept, header + name_part, [](unsigned char b) { return b == 0; });
}
