// Builds SGA archives of versions 2, 4, 5, 6, 7, 9 and 10 from a small tree description, for tests,
// fuzz seeds, benchmarks and the sample archive.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sga_test {

// Every version the reader supports, oldest first, for tests and tools that cover them all.
inline constexpr unsigned supported_versions[] = {2, 4, 5, 6, 7, 9, 10};

using byte_buffer = std::vector<unsigned char>;

// Brotli: a raw stream (no header before it), written by libbrotli's encoder.
enum class Storage { stored, zlib, gzip, raw_deflate, brotli };

struct FileSpec {
    std::string name{}; // stored as given: real archives store a file's bare name
    byte_buffer content{};
    Storage storage = Storage::stored;
    std::uint32_t modification_time = 0;
    // Overrides of the record fields, for damage made on purpose.
    std::optional<std::uint32_t> size{}, packed_size{};
    std::optional<std::uint64_t> data_offset{}; // counted from the header's data_offset
    std::optional<std::uint32_t> name_offset{};
    std::optional<byte_buffer> packed{}; // stored bytes in place of the encoded content
    std::array<unsigned char, 20> block{}; // version 7 only
    std::optional<std::uint32_t> block_offset{}; // version 7, counted from block_table_offset
    // Version 10: the high four bits of the storage byte (1: AES-128); the low four follow
    // `storage` (0 stored, 1 zlib, 3 Brotli) unless `storage_kind` overrides them.
    std::uint8_t encryption = 0;
    std::optional<std::uint8_t> storage_kind{};
    // Overrides of the per-file CRC-32 as written (see ArchiveSpec::crc32s), and from version 6
    // on of the record's verification kind.
    std::optional<std::uint32_t> crc{};
    std::optional<std::uint8_t> verification{};
};

struct DirSpec {
    std::string name{}; // the last component; empty for a root directory
    std::vector<FileSpec> files{};
    std::vector<DirSpec> dirs{};
    // Default: the full archive path below the entry point joined with '\' ("" for a root).
    std::optional<std::string> stored_name{};
    std::optional<std::uint32_t> name_offset{};
    std::optional<std::uint32_t> first_directory{}, end_directory{}, first_file{}, end_file{};
};

struct EntryPointSpec {
    std::string name{}; // 64 bytes or more fill the field without a NUL (the excess is dropped)
    DirSpec root{};
    std::optional<std::uint32_t> root_directory{};
};

struct ArchiveSpec {
    unsigned version = 7;
    std::uint16_t version_minor = 0;
    std::vector<EntryPointSpec> entry_points{};
    std::uint32_t platform = 1; // not written in version 2, which has no such field
    // Versions 2 and 4: lay entry point records 138 bytes apart, as real archives do.
    bool v2_v4_entry_points_138 = false;
    // Versions 5, 9 and 10: where the data header goes (default: right after the header). May be
    // far beyond 4 GiB in versions 9 and 10: such parts are kept apart and written sparse.
    std::optional<std::uint64_t> data_header_offset{};
    // Where the data area begins (default: right after the data header); never before it.
    std::optional<std::uint64_t> data_offset{};
    // Zero bytes appended to the data header after the string table.
    std::uint32_t data_header_padding = 0;
    // The archive's display name, written as UTF-16LE; 64 code units fill the field.
    std::u16string name{};
    // Per-file CRC-32s, as real archives carry them: in versions 2, 4 and 5 a 264-byte header
    // before each file's data (the name's last 256 bytes zero-padded, the modification time, the
    // CRC-32 of the content); from version 6 on, verification kind 1 and the CRC-32 of the
    // packed bytes in the record. Without them, data follows data and the records say 0.
    bool crc32s = true;
    // Fill BuiltArchive's directory_paths and file_paths. A very deep hierarchy whose
    // directories all give their stored name turns it off: those paths would be its only cost.
    bool record_paths = true;
};

// One run of bytes of the file image placed away from the start (see BuiltArchive::far).
struct Segment {
    std::uint64_t offset;
    byte_buffer data;
};

// Where fields and records lie in a version's records, for tests that patch them.
struct Layout {
    std::uint32_t header_size;
    std::optional<std::uint32_t> data_header_offset_field; // u32 in v5, u64 in v9 and v10
    std::uint32_t data_header_size_field;
    std::uint32_t data_offset_field; // u64 in v9 and v10
    std::optional<std::uint32_t> platform_field;
    std::uint32_t locators_size; // 24, 32, or 36 with v7's block_table_offset
    bool wide_counts; // locator counts and record indices are u32 (else u16)
    std::uint32_t entry_point_size; // as the table says (140 for v2 and v4)
    std::uint32_t directory_size;
    std::uint32_t file_size;
    // Field offsets within a file record.
    std::uint32_t file_data_offset; // u64 in v9 and v10
    std::uint32_t file_packed_size;
    std::uint32_t file_size_field;
    std::optional<std::uint32_t> file_modification_time;
    std::optional<std::uint32_t> file_block_offset;
    std::optional<std::uint32_t> file_storage; // the storage byte of v10
    std::optional<std::uint32_t> file_verification; // v6 and later, with the CRC-32 two bytes on
    std::optional<std::uint32_t> file_crc;
    bool wide_offsets; // data_header_offset, data_offset and file data offsets are u64
    std::uint32_t archive_name_field; // 128 bytes of UTF-16LE
};

// Throws std::invalid_argument for a version other than 2, 4, 5, 6, 7, 9, 10.
Layout layout(unsigned version);

struct BuiltArchive {
    // The file image from offset 0. Parts placed far out (more than 64 MiB past the rest) are
    // in `far` instead, with a hole before them; write_file leaves the holes sparse.
    byte_buffer bytes;
    std::vector<Segment> far;

    unsigned version = 0;
    Layout layout{};
    std::uint64_t data_header_offset = 0; // absolute
    std::uint32_t data_header_size = 0;
    std::uint64_t data_offset = 0; // absolute
    std::uint32_t entry_point_stride = 0;
    // Offsets within the data header.
    std::uint32_t entry_point_table = 0, directory_table = 0, file_table = 0, string_table = 0;
    std::optional<std::uint32_t> block_table; // version 7
    // Offsets within the data header of each record, in table order. Directories and files are
    // laid out breadth-first per entry point, so each directory's children are contiguous.
    std::vector<std::uint32_t> entry_points, directories, files;
    // Archive paths of the records, in table order: a directory's is its path below its entry
    // point joined with '\' ("" for a root); a file's is its directory's path plus its name.
    // Empty when the recipe turned record_paths off.
    std::vector<std::string> directory_paths, file_paths;
    // Absolute offset of each file's stored bytes, in table order.
    std::vector<std::uint64_t> file_data;
    // Each file's CRC-32 as written; 0 where none is.
    std::vector<std::uint32_t> file_crcs;

    std::uint64_t size() const; // length of the whole file

    // Absolute offset of a byte of the data header.
    std::uint64_t in_data_header(std::uint64_t offset) const { return data_header_offset + offset; }
    // Index of the first directory or file record with this archive path; throws if none.
    std::size_t directory_index(const std::string& path) const;
    std::size_t file_index(const std::string& path) const;

    // Overwrite little-endian values at an absolute offset, wherever that part is kept.
    void put_u8(std::uint64_t at, std::uint8_t value);
    void put_u16(std::uint64_t at, std::uint16_t value);
    void put_u32(std::uint64_t at, std::uint32_t value);
    void put_u64(std::uint64_t at, std::uint64_t value);
};

// Throws std::invalid_argument for an unsupported version or an impossible placement. Version 2
// archives carry their two header digests, as real ones do.
BuiltArchive build_archive(const ArchiveSpec& recipe);

// Writes the two MD5 digests of a version 2 header anew (after patches that should not count as
// damage); does nothing for other versions.
void sign_version2(BuiltArchive& archive);

// The encoded bytes that a file with this storage keeps in the archive. Brotli at a middling
// quality, so that tests of many megabytes stay quick.
byte_buffer encode(const byte_buffer& content, Storage storage);

byte_buffer to_bytes(const std::string& text);

// zlib's CRC-32 of the bytes.
std::uint32_t crc32_of(const byte_buffer& bytes);

// The per-file header that versions 2, 4 and 5 put before a file's data.
inline constexpr std::uint32_t file_header_size = 264;

// Little-endian writers into a byte buffer; they grow it when `at` lies past its end.
void put_u16(byte_buffer& out, std::uint64_t at, std::uint16_t value);
void put_u32(byte_buffer& out, std::uint64_t at, std::uint32_t value);
void put_u64(byte_buffer& out, std::uint64_t at, std::uint64_t value);

// Throw std::runtime_error when the file cannot be written.
void write_file(const std::string& path, const byte_buffer& content);
// Writes `far` parts with holes before them, so gigabyte offsets cost no disk.
void write_file(const std::string& path, const BuiltArchive& archive);

} // namespace sga_test
