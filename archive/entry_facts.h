// What the format says of how an entry is kept, for listings and the preview: its storage and
// its CRC-32.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "io/file.h"
#include "io/range.h"

// "stored", "zlib", "Brotli", or "kind N" for a storage kind this program cannot read.
std::string storage_name(const entry_location& entry);

// The CRC-32 the archive keeps for the entry: the record's where its verification kind is not 0;
// in versions 2, 4 and 5 the last four bytes of the header before the data, nothing when there
// is no room for that header or its bytes cannot be read.
std::optional<std::uint32_t> stored_crc(File& archive_file, const entry_location& entry);

// Whether the CRC-32 that stored_crc finds is evidently the archive's own, so that a mismatch is
// damage and not a sign of other rules: one the record says it keeps (a verification kind other
// than 0), or one at the end of a 264-byte header whose name part holds `name` as such headers
// do (its last 256 bytes, then zeros).
bool crc_evidently_kept(File& archive_file, const entry_location& entry, range<const char*> name);
