// What tarnwick-cli tells of one file, for list -l, and for list, find and test in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "archive/archive.h"

struct file_facts {
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> packed_size;
    std::optional<std::uint32_t> time; // seconds since 1970-01-01 UTC
    std::string storage;               // storage_name, or empty where the entry cannot be found
    bool encrypted = false;
    std::optional<std::uint32_t> crc;
    std::optional<std::uint8_t> verification;
    std::string archive; // over a folder: the relative path of the archive that holds it
};

// `file` of `archive`; over a folder (a MergedArchive) from the record in its own archive.
file_facts facts_of(const Archive& archive, const void* file);
// `record` of the member archive `holder`, named `from` in its folder.
file_facts facts_of_member(const Archive& holder, const void* record, std::string from);

// "2024-03-01T12:00:00Z": the calendar of the standard library, the same on every platform,
// no time zone involved.
std::string utc_time_text(std::uint32_t seconds);
// "0x63a98aa7".
std::string crc_text(std::uint32_t crc);

// The tab-separated fields of list -l before the path: size, packed size, time, storage,
// CRC-32, verification kind ("-" for what the format does not say), then the archive over a
// folder, made printable.
std::string long_fields(const file_facts& facts, bool folder);

// The JSON object of a file: "path", "size", "packed_size", "time", "storage", "encrypted",
// "crc32", "verification" (null for what the format does not say) and, over a folder,
// "archive".
nlohmann::ordered_json file_json(const std::string& path, const file_facts& facts, bool folder);
