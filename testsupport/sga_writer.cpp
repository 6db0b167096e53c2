// Lays out SGA archives from a tree description, written from the format tables on its own so
// that it does not share the reader's structures (or their mistakes).
#include "testsupport/sga_writer.h"

#include <brotli/encode.h>
#include <nettle/md5.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace sga_test {

namespace {

// A part this far past the rest is kept apart instead of filling the gap with zeros.
constexpr std::uint64_t far_gap = std::uint64_t{64} << 20;

// One row of the directory table being planned. `recipe` points into the caller's tree, which must
// stay alive and unmoved while the archive is built. The ranges are half-open indices into the
// tables of the whole archive, so equal ends mean there are none.
struct DirRecord {
    const DirSpec* recipe;
    std::string path;
    std::uint32_t first_directory = 0, end_directory = 0, first_file = 0, end_file = 0;
};

// Like DirRecord, this borrows its recipe, so contents are not copied while the tree is flattened.
struct FileRecord {
    const FileSpec* recipe;
    std::string path;
};

// Writes at any offset, first growing the buffer with zeros if the end lies beyond it; it never
// shrinks the buffer. With n == 0 it can still grow the buffer up to `at`, which place() relies on
// when the data area is empty.
void put_bytes(byte_buffer& out, std::uint64_t at, const void* data, std::size_t n)
{
    if (out.size() < at + n)
        out.resize(static_cast<std::size_t>(at + n));
    // memcpy must not be given a null pointer even for no bytes, and an empty vector's data() may
    // be null.
    if (n != 0)
        std::memcpy(out.data() + at, data, n);
}

// Works on the value rather than its memory, so the result is the same on a big-endian host.
// `width` must be at most 8, the size of `b`; higher bytes of the value are dropped silently, so
// callers check ranges first.
void put_le(byte_buffer& out, std::uint64_t at, std::uint64_t value, unsigned width)
{
    unsigned char b[8];
    for (unsigned i = 0; i < width; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    put_bytes(out, at, b, width);
}

// Throws rather than truncating, with `what` naming the field in the message. Some callers ignore
// the result and use it purely as a range check.
std::uint32_t narrow32(std::uint64_t v, const char* what)
{
    if (v > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument(std::string(what) + " does not fit in 32 bits");
    return static_cast<std::uint32_t>(v);
}

// Counts and indices are u16 in the older versions, u32 in the newer ones.
void put_index(byte_buffer& out, std::uint64_t at, std::uint32_t value, bool wide)
{
    if (wide) {
        put_le(out, at, value, 4);
    } else {
        // 65535 is the last value accepted; wrapping a larger one would silently point a record at
        // the wrong entry.
        if (value > 0xFFFF)
            throw std::invalid_argument("index or count does not fit in 16 bits");
        put_le(out, at, value, 2);
    }
}

std::string join(const std::string& parent, const std::string& name)
{
    // A root's path is empty, so its children get no leading separator: "" and "data" give "data",
    // then "data" and "a" give "data\a".
    return parent.empty() ? name : parent + "\\" + name;
}

// Breadth-first, so that the sub-directories and the files of each directory are contiguous.
// Without `with_paths` only the directories that store their path by default get one: a deep
// hierarchy would otherwise hold a path per level, the square of its depth in bytes.
void flatten(const DirSpec& root, std::vector<DirRecord>& dirs, std::vector<FileRecord>& files,
             bool with_paths)
{
    // Starting at the current end lets several entry points share the tables: each call walks only
    // the directories it appends, and the indices it records count from the start of the whole
    // table.
    std::size_t next = dirs.size();
    dirs.push_back({&root, ""});
    // The vector serves as the queue, growing while it is walked. For a root holding A and B, with
    // A holding C, the order is root 0, A 1, B 2, C 3; the root's range is 1..3, A's 3..4 and B's
    // the empty 4..4.
    for (; next < dirs.size(); ++next) {
        const DirSpec& recipe = *dirs[next].recipe;
        // This has to be a copy: push_back below may reallocate `dirs` and leave a reference into
        // it dangling. `recipe` may be a reference because it refers to the caller's tree.
        const std::string path = dirs[next].path;
        dirs[next].first_directory = static_cast<std::uint32_t>(dirs.size());
        for (const DirSpec& child : recipe.dirs)
            dirs.push_back({&child, with_paths || !child.stored_name ? join(path, child.name)
                                                                      : std::string()});
        // Taken after all children are appended and before any other directory adds its own, which
        // is what keeps the range contiguous.
        dirs[next].end_directory = static_cast<std::uint32_t>(dirs.size());
        dirs[next].first_file = static_cast<std::uint32_t>(files.size());
        for (const FileSpec& f : recipe.files)
            files.push_back({&f, with_paths ? join(path, f.name) : std::string()});
        dirs[next].end_file = static_cast<std::uint32_t>(files.size());
    }
}

// `window_bits` chooses the wrapper as well as the window: zlib takes 15 for a zlib stream, 15 +
// 16 for a gzip one and -15 for bare deflate data.
byte_buffer deflate_with(const byte_buffer& content, int window_bits)
{
    z_stream s{};
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The whole output must fit at once because deflate is called a single time; deflateBound
    // gives the worst case for this stream's settings, so it needs the initialised stream.
    byte_buffer out(deflateBound(&s, static_cast<uLong>(content.size())) + 32);
    s.next_in = const_cast<Bytef*>(content.data());
    s.avail_in = static_cast<uInt>(content.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&s, Z_FINISH);
    // Read the count first, then free the stream before checking the result, so that the throw
    // below does not leak zlib's state.
    const std::size_t produced = s.total_out;
    deflateEnd(&s);
    // With Z_FINISH only Z_STREAM_END means that all input was taken and the trailer written; Z_OK
    // would mean the output ran out of room.
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(produced);
    return out;
}

byte_buffer brotli_encode(const byte_buffer& content)
{
    constexpr int quality = 5;
    std::size_t length = BrotliEncoderMaxCompressedSize(content.size());
    // The bound is 0 when the size calculation overflows, so a minimum of 16 keeps the buffer from
    // being empty; the encoder then reports failure if its output does not fit.
    byte_buffer out(std::max<std::size_t>(length, 16));
    // `length` goes in as the room available and comes back as the bytes written.
    length = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                               content.data(), &length, out.data()))
        throw std::runtime_error("Brotli encoding failed");
    out.resize(length);
    return out;
}

} // namespace

// The values are positional and follow the member order of Layout, so adding or moving a member
// there means editing every row here. `none` marks a field that the version lacks, and the builder
// tests for it instead of comparing version numbers in most places.
Layout layout(unsigned version)
{
    constexpr auto none = std::nullopt;
    switch (version) {
    case 2:
        return {180, none, 172, 176, none, 24, false, 140, 12, 20, 8, 12, 16, none, none, none,
                none, none, false, 28};
    case 4:
        return {184, none, 172, 176, 180, 24, false, 140, 12, 22, 4, 8, 12, 16, none, none,
                none, none, false, 28};
    case 5:
        return {188, 180, 172, 176, 184, 24, false, 138, 12, 22, 4, 8, 12, 16, none, none,
                none, none, false, 28};
    case 6:
        return {152, none, 140, 144, 148, 32, true, 148, 20, 26, 4, 8, 12, 16, none, none,
                20, 22, false, 12};
    case 7:
        return {152, none, 140, 144, 148, 36, true, 148, 20, 30, 4, 8, 12, 16, 26, none,
                20, 22, false, 12};
    case 9:
        return {172, 140, 148, 152, 168, 32, true, 148, 20, 34, 8, 16, 20, 24, none, none,
                28, 30, true, 12};
    case 10:
        // In this row the storage byte is at 25, between the verification byte at 24 and the
        // CRC-32 at 26.
        return {172, 140, 148, 152, 168, 32, true, 148, 20, 30, 8, 16, 20, none, none, 25,
                24, 26, true, 12};
    default:
        throw std::invalid_argument("unsupported SGA version " + std::to_string(version));
    }
}

byte_buffer encode(const byte_buffer& content, Storage storage)
{
    switch (storage) {
    case Storage::stored:
        return content;
    case Storage::zlib:
        return deflate_with(content, 15);
    case Storage::gzip:
        return deflate_with(content, 31);
    case Storage::raw_deflate:
        return deflate_with(content, -15);
    case Storage::brotli:
        return brotli_encode(content);
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    throw std::invalid_argument("unknown storage");
}

byte_buffer to_bytes(const std::string& text) { return byte_buffer(text.begin(), text.end()); }

std::uint32_t crc32_of(const byte_buffer& bytes)
{
    // The inner call with a null buffer returns zlib's starting value. crc32_z takes a size_t
    // length, so large buffers need no splitting.
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

void put_u16(byte_buffer& out, std::uint64_t at, std::uint16_t value) { put_le(out, at, value, 2); }
void put_u32(byte_buffer& out, std::uint64_t at, std::uint32_t value) { put_le(out, at, value, 4); }
void put_u64(byte_buffer& out, std::uint64_t at, std::uint64_t value) { put_le(out, at, value, 8); }

BuiltArchive build_archive(const ArchiveSpec& recipe)
{
    const unsigned v = recipe.version;
    const Layout lay = layout(v);
    const bool wide = lay.wide_counts;

    BuiltArchive out;
    out.version = v;
    out.layout = lay;
    // The layout keeps the size from the table even when the records are spaced 138 bytes apart,
    // so code that steps through entry points must use the stride.
    out.entry_point_stride =
        (v == 2 || v == 4) && recipe.v2_v4_entry_points_138 ? 138 : lay.entry_point_size;

    std::vector<DirRecord> dirs;
    std::vector<FileRecord> files;
    std::vector<std::uint32_t> roots;
    for (const EntryPointSpec& ep : recipe.entry_points) {
        // The root's index has to be noted before flatten appends it; it is the current table
        // length.
        roots.push_back(static_cast<std::uint32_t>(dirs.size()));
        flatten(ep.root, dirs, files, recipe.record_paths);
    }

    // Table offsets within the data header: locators, entry points, directories, files, the
    // version 7 blocks, and the string table last because it runs to the end.
    const std::uint64_t ep_table = lay.locators_size;
    // For example, version 7 with one entry point, one directory and one file puts directories at
    // 36 + 148 = 184, files at 184 + 20 = 204, blocks at 204 + 30 = 234 and strings at 234 + 20 =
    // 254.
    const std::uint64_t dir_table = ep_table + std::uint64_t{out.entry_point_stride} * roots.size();
    const std::uint64_t file_table = dir_table + std::uint64_t{lay.directory_size} * dirs.size();
    std::uint64_t after_files = file_table + std::uint64_t{lay.file_size} * files.size();
    if (v == 7) {
        out.block_table = narrow32(after_files, "block table offset");
        after_files += 20 * std::uint64_t{files.size()};
    }
    const std::uint64_t string_table = after_files;

    byte_buffer strings;
    std::vector<std::uint32_t> dir_names, file_names;
    for (const DirRecord& d : dirs) {
        // The offset is taken before the name is added, so it points at the first byte. A root
        // with an empty name still takes one byte, its terminator, so names after it start at 1.
        dir_names.push_back(static_cast<std::uint32_t>(strings.size()));
        // A stored_name that is set but empty counts as given and stores just the terminator; only
        // an unset one falls back to the path.
        const std::string name = d.recipe->stored_name.value_or(d.path);
        strings.insert(strings.end(), name.begin(), name.end());
        strings.push_back(0);
    }
    // File names follow all the directory names, and equal names are not merged. A name_offset
    // override changes the record alone; the file's own name is still stored here.
    for (const FileRecord& f : files) {
        file_names.push_back(static_cast<std::uint32_t>(strings.size()));
        strings.insert(strings.end(), f.recipe->name.begin(), f.recipe->name.end());
        strings.push_back(0);
    }

    byte_buffer dh;
    // Sized in full now, so later writes fill in place and every byte they skip, padding included,
    // stays zero.
    dh.resize(static_cast<std::size_t>(string_table) + strings.size() + recipe.data_header_padding);
    put_bytes(dh, string_table, strings.data(), strings.size());
    out.data_header_size = narrow32(dh.size(), "data header size");
    out.entry_point_table = static_cast<std::uint32_t>(ep_table);
    out.directory_table = narrow32(dir_table, "directory table offset");
    out.file_table = narrow32(file_table, "file table offset");
    out.string_table = narrow32(string_table, "string table offset");

    // Locators.
    const std::uint32_t table_offsets[4] = {out.entry_point_table, out.directory_table,
                                            out.file_table, out.string_table};
    // The string table's count is written as 0, although the table is not empty.
    const std::uint32_t counts[4] = {static_cast<std::uint32_t>(roots.size()),
                                     static_cast<std::uint32_t>(dirs.size()),
                                     static_cast<std::uint32_t>(files.size()), 0};
    // A 4-byte offset followed by a count of 2 or 4 bytes.
    const unsigned locator_size = wide ? 8 : 6;
    for (unsigned i = 0; i < 4; ++i) {
        put_le(dh, i * locator_size, table_offsets[i], 4);
        put_index(dh, i * locator_size + 4, counts[i], wide);
    }
    // The extra version 7 field follows four 8-byte locators, hence offset 32.
    if (out.block_table)
        put_le(dh, 32, *out.block_table, 4);

    // Entry points: a 64-byte name, root_directory at 128.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const EntryPointSpec& ep = recipe.entry_points[i];
        const std::uint64_t at = ep_table + std::uint64_t{out.entry_point_stride} * i;
        out.entry_points.push_back(static_cast<std::uint32_t>(at));
        // Longer names are cut to 64 bytes. The rest of the record up to offset 128 is left zero.
        put_bytes(dh, at, ep.name.data(), std::min<std::size_t>(ep.name.size(), 64));
        // Without an override this is an index into the whole directory table, not one counted per
        // entry point: if the first tree has three directories, the second root is 3.
        put_index(dh, at + 128, ep.root_directory.value_or(roots[i]), wide);
    }

    // Directories.
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        const DirRecord& d = dirs[i];
        const DirSpec& s = *d.recipe;
        const std::uint64_t at = dir_table + std::uint64_t{lay.directory_size} * i;
        out.directories.push_back(static_cast<std::uint32_t>(at));
        if (recipe.record_paths)
            out.directory_paths.push_back(d.path);
        put_le(dh, at, s.name_offset.value_or(dir_names[i]), 4);
        // A record is a 4-byte name offset and four indices of this width: 4 + 4 * 2 = 12 bytes,
        // or 4 + 4 * 4 = 20, matching directory_size.
        const unsigned w = wide ? 4 : 2;
        put_index(dh, at + 4, s.first_directory.value_or(d.first_directory), wide);
        put_index(dh, at + 4 + w, s.end_directory.value_or(d.end_directory), wide);
        put_index(dh, at + 4 + 2 * w, s.first_file.value_or(d.first_file), wide);
        put_index(dh, at + 4 + 3 * w, s.end_file.value_or(d.end_file), wide);
    }

    // Files and their data.
    byte_buffer data;
    // Kept relative to the data area, whose absolute position is settled only after this loop.
    std::vector<std::uint64_t> relative_data;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileSpec& s = *files[i].recipe;
        const std::uint64_t at = file_table + std::uint64_t{lay.file_size} * i;
        out.files.push_back(static_cast<std::uint32_t>(at));
        if (recipe.record_paths)
            out.file_paths.push_back(files[i].path);

        // When `packed` is given, `storage` is not used to encode anything but still sets the
        // default storage kind in version 10; the size field still follows `content`.
        const byte_buffer packed = s.packed ? *s.packed : encode(s.content, s.storage);
        // The two schemes exclude each other, since the layouts up to version 5 have no CRC field
        // in the file record. A `crc` override has no effect when crc32s is off.
        const bool header_crc = recipe.crc32s && v <= 5;
        const bool record_crc = recipe.crc32s && lay.file_crc;
        std::uint32_t crc = 0;
        // The older header covers the unpacked content, while the newer record below covers the
        // packed bytes; the two agree for stored files.
        if (header_crc)
            crc = s.crc.value_or(crc32_of(s.content));
        else if (record_crc)
            crc = s.crc.value_or(crc32_of(packed));
        out.file_crcs.push_back(crc);
        if (header_crc) {
            // The name's last 256 bytes, as tools keep it, then the time and the CRC-32.
            const std::size_t header_at = data.size();
            data.resize(header_at + file_header_size);
            // A name of 300 bytes loses its first 44; a shorter one is followed by the zeros that
            // resize put there.
            const std::size_t kept = std::min<std::size_t>(s.name.size(), 256);
            put_bytes(data, header_at, s.name.data() + (s.name.size() - kept), kept);
            put_le(data, header_at + 256, s.modification_time, 4);
            put_le(data, header_at + 260, crc, 4);
        }
        // Measured after the per-file header, so data offsets point at the packed bytes and the
        // header is found 264 bytes before them.
        const std::uint64_t rel = data.size();
        relative_data.push_back(rel);
        data.insert(data.end(), packed.begin(), packed.end());
        if (lay.file_crc) {
            // Both fields are written even without CRCs, as zeros, unless the verification kind is
            // overridden. That override does not change the CRC itself.
            put_le(dh, at + *lay.file_verification, s.verification.value_or(record_crc ? 1 : 0), 1);
            put_le(dh, at + *lay.file_crc, crc, 4);
        }

        put_le(dh, at, s.name_offset.value_or(file_names[i]), 4);
        // An override affects only what the record says; the bytes stay where they are, and
        // file_data goes on reporting their true place.
        const std::uint64_t data_field = s.data_offset.value_or(rel);
        if (lay.wide_offsets)
            put_le(dh, at + lay.file_data_offset, data_field, 8);
        else
            put_le(dh, at + lay.file_data_offset, narrow32(data_field, "data offset"), 4);
        // The argument of value_or is evaluated even when an override is present, so packed data
        // over 32 bits throws either way.
        put_le(dh, at + lay.file_packed_size,
               s.packed_size.value_or(narrow32(packed.size(), "packed size")), 4);
        put_le(dh, at + lay.file_size_field,
               s.size.value_or(narrow32(s.content.size(), "size")), 4);
        if (lay.file_modification_time)
            put_le(dh, at + *lay.file_modification_time, s.modification_time, 4);
        if (lay.file_storage) {
            // zlib, gzip and raw deflate all get kind 1; only the override can tell them apart in
            // the record.
            const unsigned kind = s.storage_kind.value_or(
                s.storage == Storage::stored ? 0 : s.storage == Storage::brotli ? 3 : 1);
            // Both halves are masked to four bits: encryption 1 with kind 3 gives 0x13.
            put_le(dh, at + *lay.file_storage, (s.encryption & 0xFu) << 4 | (kind & 0xFu), 1);
        }
        if (out.block_table) {
            // Counted from the block table, at 20 bytes a file: the third file's block is at 40.
            // An override changes the pointer while the block itself stays in its normal slot.
            const std::uint32_t block_at = static_cast<std::uint32_t>(20 * i);
            put_bytes(dh, *out.block_table + block_at, s.block.data(), s.block.size());
            put_le(dh, at + *lay.file_block_offset, s.block_offset.value_or(block_at), 4);
        }
    }

    // Placement in the file.
    if (recipe.data_header_offset && !lay.data_header_offset_field)
        throw std::invalid_argument("only versions 5, 9 and 10 place the data header freely");
    // Each part must begin at or after the end of the one before it. place(), size() and the
    // digests all rely on this ascending order, so a placement that breaks it is refused.
    out.data_header_offset = recipe.data_header_offset.value_or(lay.header_size);
    if (out.data_header_offset < lay.header_size)
        throw std::invalid_argument("data header would overlap the header");
    // Called only for its exception: version 5 is the one version here with a movable data header
    // and a 32-bit field for it.
    if (v == 5)
        narrow32(out.data_header_offset, "data header offset");
    const std::uint64_t data_header_end = out.data_header_offset + dh.size();
    out.data_offset = recipe.data_offset.value_or(data_header_end);
    // Equality is allowed and is the default, with no gap between the two parts.
    if (out.data_offset < data_header_end)
        throw std::invalid_argument("data area would overlap the data header");
    if (!lay.wide_offsets)
        narrow32(out.data_offset, "data offset");
    // These are absolute offsets of the packed bytes, beyond any per-file header.
    for (std::uint64_t rel : relative_data)
        out.file_data.push_back(out.data_offset + rel);

    // Header.
    byte_buffer header(lay.header_size, 0);
    // Exactly eight characters; the literal's terminator is not copied, and the version follows at
    // once.
    std::memcpy(header.data(), "_ARCHIVE", 8);
    put_le(header, 8, v, 2);
    put_le(header, 10, recipe.version_minor, 2);
    put_le(header, lay.data_header_size_field, out.data_header_size, 4);
    const unsigned offset_width = lay.wide_offsets ? 8 : 4;
    put_le(header, lay.data_offset_field, out.data_offset, offset_width);
    if (lay.data_header_offset_field)
        put_le(header, *lay.data_header_offset_field, out.data_header_offset, offset_width);
    // Skipped for version 2, whose layout has no such field.
    if (lay.platform_field)
        put_le(header, *lay.platform_field, recipe.platform, 4);
    // One 2-byte unit per char16_t, so a surrogate pair takes two of the 64 places and may be cut
    // in half at the limit.
    for (std::size_t i = 0; i < std::min<std::size_t>(recipe.name.size(), 64); ++i)
        put_le(header, lay.archive_name_field + 2 * i, recipe.name[i], 2);

    // The image: parts close to what comes before them are joined with zeros between; parts far
    // out start a segment of their own.
    auto place = [&out](std::uint64_t at, const byte_buffer& part) {
        // Once a far segment exists, nothing more is joined to `bytes`. With the gap limit of 64
        // << 20, or 67108864 bytes, a part exactly that far past the end is still joined and one a
        // byte further is not.
        if (out.far.empty() && at <= out.bytes.size() + far_gap) {
            put_bytes(out.bytes, at, part.data(), part.size());
            return;
        }
        if (!out.far.empty()) {
            Segment& last = out.far.back();
            // A part following a far segment closely is joined to it, with its offset made
            // relative to that segment. This keeps a distant data header and the data just after
            // it in one buffer.
            if (at >= last.offset && at <= last.offset + last.data.size() + far_gap) {
                put_bytes(last.data, at - last.offset, part.data(), part.size());
                return;
            }
        }
        out.far.push_back({at, part});
    };
    // These calls must stay in ascending order, because place() compares only with the end of what
    // was placed last.
    place(0, header);
    place(out.data_header_offset, dh);
    place(out.data_offset, data);
    // Signing comes last because it hashes the placed bytes and writes its results into the
    // finished header.
    if (v == 2)
        sign_version2(out);
    return out;
}

namespace {

// Feeds bytes [from, to) of the image to the digest, holes between parts as zeros.
void digest_image(md5_ctx& ctx, const BuiltArchive& a, std::uint64_t from, std::uint64_t to)
{
    const auto feed_part = [&](std::uint64_t at, const byte_buffer& part) {
        // Clamp the part to the requested range; a part wholly outside leaves begin at or past end
        // and adds nothing.
        const std::uint64_t begin = std::max(from, at);
        const std::uint64_t end = std::min(to, at + part.size());
        if (begin < end)
            md5_update(&ctx, end - begin, part.data() + (begin - at));
    };
    static const unsigned char zeros[4096] = {};
    // `covered` is the end of the image handled so far; the hole before each segment runs from
    // there to the segment's offset.
    std::uint64_t covered = a.bytes.size();
    feed_part(0, a.bytes);
    for (const Segment& s : a.far) {
        for (std::uint64_t at = std::max(from, covered); at < std::min(to, s.offset);) {
            // Holes are fed in pieces from one small static buffer, so a large gap needs no memory
            // of its own: 10000 bytes go in as 4096, 4096 and 1808.
            const std::uint64_t n = std::min<std::uint64_t>(sizeof zeros, std::min(to, s.offset) - at);
            md5_update(&ctx, n, zeros);
            at += n;
        }
        feed_part(s.offset, s.data);
        covered = s.offset + s.data.size();
    }
}

// Hashes the key's characters without their terminator, then the range, and stores the 16-byte MD5
// at `field`. The field must lie outside the range, or storing the digest would change the bytes
// it covers.
void keyed_digest(BuiltArchive& a, const char* key, std::uint64_t from, std::uint64_t to,
                  std::uint64_t field)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, std::strlen(key), reinterpret_cast<const std::uint8_t*>(key));
    digest_image(ctx, a, from, to);
    unsigned char digest[16];
    md5_digest(&ctx, sizeof digest, digest);
    for (unsigned i = 0; i < sizeof digest; ++i)
        a.put_u8(field + i, digest[i]);
}

} // namespace

void sign_version2(BuiltArchive& archive)
{
    if (archive.version != 2)
        return;
    // Both ranges start at the data header, while both digests are written inside the file header
    // before it. Neither result therefore affects the other, and signing again gives the same
    // bytes unless something in the ranges changed.
    const std::uint64_t start = archive.data_header_offset;
    keyed_digest(archive, "DFC9AF62-FC1B-4180-BC27-11CCE87D3EFF", start,
                 start + archive.data_header_size, 156);
    // This one runs to the end of the image, covering the data header, any gap and the data area.
    keyed_digest(archive, "E01519D6-2DB7-4640-AF54-0A23319C56C3", start, archive.size(), 12);
}

std::uint64_t BuiltArchive::size() const
{
    // Segments are added in ascending order, so the last one ends the file. Holes count towards
    // the length, although no buffer holds them.
    if (far.empty())
        return bytes.size();
    return far.back().offset + far.back().data.size();
}

namespace {

// A linear search in which the first match wins, so a path shared by several entry points finds
// the earliest record. With record_paths off the list is empty and every lookup throws.
std::size_t find_path(const std::vector<std::string>& paths, const std::string& path)
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path)
            return i;
    throw std::out_of_range("no record with archive path \"" + path + "\"");
}

// The buffer that holds bytes [at, at + n) of the image, and the offset of `at` in it.
std::pair<byte_buffer*, std::uint64_t> locate(BuiltArchive& a, std::uint64_t at, std::uint64_t n)
{
    // The range must lie wholly inside one buffer. A patch in a hole or across the edge of a part
    // throws, so the image cannot be lengthened by a patch.
    if (at + n <= a.bytes.size())
        return {&a.bytes, at};
    for (Segment& s : a.far)
        if (at >= s.offset && at + n <= s.offset + s.data.size())
            return {&s.data, at - s.offset};
    throw std::out_of_range("patch outside the built image");
}

} // namespace

std::size_t BuiltArchive::directory_index(const std::string& path) const
{
    return find_path(directory_paths, path);
}

std::size_t BuiltArchive::file_index(const std::string& path) const
{
    return find_path(file_paths, path);
}

void BuiltArchive::put_u8(std::uint64_t at, std::uint8_t value)
{
    // The length passed here must equal the width written below; that match guarantees that put_le
    // overwrites existing bytes and never grows the buffer. The wider setters follow the same
    // rule.
    auto [buf, off] = locate(*this, at, 1);
    put_le(*buf, off, value, 1);
}

void BuiltArchive::put_u16(std::uint64_t at, std::uint16_t value)
{
    auto [buf, off] = locate(*this, at, 2);
    put_le(*buf, off, value, 2);
}

void BuiltArchive::put_u32(std::uint64_t at, std::uint32_t value)
{
    auto [buf, off] = locate(*this, at, 4);
    put_le(*buf, off, value, 4);
}

void BuiltArchive::put_u64(std::uint64_t at, std::uint64_t value)
{
    // Patching version 2 bytes from the data header onwards leaves the digests stale until
    // sign_version2 is called again.
    auto [buf, off] = locate(*this, at, 8);
    put_le(*buf, off, value, 8);
}

namespace {

// Parts far beyond the head are written at their offsets; the gap between is a hole where the
// file system has them, so an archive of many gigabytes costs little disk.
void write_parts(const std::string& path, const byte_buffer& head, const std::vector<Segment>& far)
{
    // Going through u8string makes the path UTF-8 on every platform; a plain std::string would be
    // read in the system's code page on Windows.
    const std::filesystem::path native(std::u8string(path.begin(), path.end()));
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("could not create " + path);
    const auto put = [&](std::uint64_t at, const byte_buffer& data) {
        // Seeking past the end and then writing is what creates the gap, and its bytes read back
        // as zeros.
        out.seekp(static_cast<std::streamoff>(at));
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    };
    put(0, head);
    for (const Segment& s : far)
        put(s.offset, s.data);
    // Closing flushes what is still buffered, so errors such as a full disk may appear only here.
    // The check has to come after it, and it also catches failures of the earlier seeks and
    // writes.
    out.close();
    if (!out)
        throw std::runtime_error("could not write " + path);
}

} // namespace

// With no far parts this is one write at offset 0; empty content still creates the file or empties
// an existing one.
void write_file(const std::string& path, const byte_buffer& content) { write_parts(path, content, {}); }

void write_file(const std::string& path, const BuiltArchive& archive)
{
    write_parts(path, archive.bytes, archive.far);
}

} // namespace sga_test
