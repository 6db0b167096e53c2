// The one interface through which the program sees an opened archive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file.h"
#include "io/range.h"

// Handles name items: null is the archive root, anything else points at a record inside the
// archive's data header mapping. This one stands for a damaged index range.
inline const void* const corrupt_item = reinterpret_cast<const void*>(~std::uintptr_t{0});

// What a reader says when the archive file changed under its mappings while it was read.
inline constexpr char archive_changed_message[] = "The archive changed on disk while it was read";

class content_buffers;

struct item_range {
    const void* first;
    std::uint32_t count;
    std::uint32_t stride;

    const void* at(std::uint32_t i) const
    {
        return static_cast<const unsigned char*>(first) + std::size_t{i} * stride;
    }
};

// Values equal the file list's column numbers.
enum class file_property : std::uint32_t { size = 1, packed_size = 2, modification_time = 3 };

// Facts about the archive as a whole, for tools that describe an archive.
struct archive_info {
    std::uint16_t version;
    std::optional<std::uint32_t> platform;
    std::uint64_t data_header_offset;
    std::uint32_t data_header_size;
    std::uint64_t data_offset;
    std::uint32_t entry_points;
    std::uint32_t directories;
    std::uint32_t files;
    std::string name; // the display name stored in the header, as UTF-8; may be empty
};

// How an entry's bytes are kept. `unknown` is a storage kind this program cannot read.
enum class entry_storage { stored, zlib, brotli, unknown };

// What a file's CRC-32 covers and where it is kept.
enum class crc_coverage {
    none,    // the entry carries no CRC-32
    content, // the inflated content; kept at the end of a header just before the packed bytes
    packed,  // the packed bytes; kept in the file record
};

// Where a file entry's bytes lie in the archive file and how they are kept, for readers that
// need more than open_file gives: a prefix of the content, a check of the whole stream.
struct entry_location {
    std::uint64_t offset;      // absolute offset of the packed bytes in the archive file
    std::uint32_t packed_size; // bytes kept in the archive
    std::uint32_t size;        // bytes of content
    bool encrypted = false;    // content that cannot be read without a key
    // The low four bits of the record's storage byte, where the version has one.
    std::optional<std::uint8_t> storage_kind{};
    // The record's verification kind and CRC-32, where the version keeps them there.
    std::optional<std::uint8_t> verification{};
    std::uint32_t record_crc = 0;
    crc_coverage crc = crc_coverage::none;

    // Kinds 0 to 2 (stored, zlib stream, zlib buffer) and versions without a storage byte keep
    // the format's older rule: equal sizes mean the bytes are kept as they are. Kinds 3 and 4
    // are raw Brotli streams whatever the sizes.
    entry_storage storage() const
    {
        if (storage_kind && *storage_kind >= 5)
            return entry_storage::unknown;
        if (storage_kind && *storage_kind >= 3)
            return entry_storage::brotli;
        return packed_size == size ? entry_storage::stored : entry_storage::zlib;
    }
    bool stored() const { return storage() == entry_storage::stored; }
};

// Where a version 2, 4 or 5 entry's CRC-32 lies: the last four bytes of the 264-byte header
// (name, modification time, CRC-32) before its packed bytes.
inline constexpr std::uint32_t per_file_header_size = 264;
// Where in that header the modification time lies (four bytes, little-endian): the only place
// version 2 keeps one.
inline constexpr std::uint32_t per_file_header_time_at = 256;

// Every operation but open_file answers from the mapped tables, allocates nothing and never
// throws: damage shows as placeholder names and empty or corrupt lists.
class Archive {
public:
    virtual ~Archive() = default;

    virtual range<const char*> name(const void* item) const = 0;
    virtual const char* directory_path(const void* item) const = 0;
    virtual item_range directories(const void* item) const = 0;
    virtual item_range files(const void* item) const = 0;
    virtual std::optional<std::uint32_t> property(const void* item, file_property kind) const = 0;
    virtual range<const unsigned char*> file_block(const void* item) const = 0;
    // Empty for anything but a file; throws std::runtime_error when content cannot be made,
    // encrypted content among it. Inflated content takes its memory from `buffers` when given.
    virtual std::shared_ptr<File> open_file(const void* item,
                                            content_buffers* buffers = nullptr) const = 0;

    virtual archive_info info() const = 0;
    // Empty for anything but a file; reads nothing but the record.
    virtual std::optional<entry_location> locate(const void* item) const = 0;
    // The archive file that locate's offsets point into.
    virtual std::shared_ptr<File> archive_file() const = 0;
    // The file that locate(item)'s offsets point into: archive_file(), unless the archive is
    // made of several files.
    virtual std::shared_ptr<File> file_of(const void* /*item*/) const { return archive_file(); }
    // Every file this archive reads: none of them may be replaced by what is extracted from it,
    // and a change to any of them on disk makes what was read from it suspect.
    virtual std::vector<std::shared_ptr<File>> files_read() const;
};

// True once any file the archive reads was seen to change on disk.
bool archive_changed_on_disk(const Archive& archive);
// The disk files the archive reads, which no output may replace.
std::vector<file_identity> archive_identities(const Archive& archive);
