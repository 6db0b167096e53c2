// Storage names and stored CRC-32s, read as the test reads them.
#include "archive/entry_facts.h"

// Labels an entry's storage and finds its CRC-32, either in its record or in the archive just
// before its data.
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
    // Checked before the subtraction, so an offset too small for the header is never used for a
    // read.
    if (entry.offset < per_file_header_size || !archive_file.read(entry.offset - 4, 4, bytes))
        return std::nullopt;
    // Little-endian: bytes 78 56 34 12 give 0x12345678. Widening first keeps the shift by 24
    // unsigned.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
           std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}
