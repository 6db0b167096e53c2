// Opening checks and the seven operations over an SGA version's tables, read in place.
#include "archive/sga_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "archive/content_decoder.h"
#include "archive/entry_content.h"
#include "archive/map_record.h"
#include "archive/name_text.h"

namespace {

// Maps the data header, fixes the bounds of the entry point, directory, file and string tables
// inside it, and then answers queries from those bytes. An item is a bare record pointer: the
// table whose address range holds it decides what it is, and null stands for the archive's root,
// whose children are the entry points. Records refer to each other by index and to names by
// offset, and both are checked against their table before use. locate gathers what the version's
// traits say about a file, and open_file builds the readable content from that.
constexpr char invalid_name[] = "<invalid name>";
constexpr char corrupt_name[] = "<file hierarchy is corrupt>";
constexpr std::size_t block_size = 20;

// N counts the closing NUL, which the range leaves out: "<invalid name>" has N = 15 and gives 14
// characters.
template <std::size_t N>
range<const char*> literal_range(const char (&text)[N])
{
    return {text, text + N - 1};
}

constexpr item_range empty_list{nullptr, 0, 0};
// One item with stride 0, returned in place of a list whose bounds are broken, so that damage
// shows as an entry and is not mistaken for an empty directory.
const item_range corrupt_list{corrupt_item, 1, 0};

// The table holding `item`, as a record pointer; null unless `item` is one of its records.
template <class T>
const T* record_in(const void* item, range<const T*> table, std::size_t stride)
{
    // Compared as integers, because ordering pointers into unrelated objects has no specified
    // result and the item may come from another table.
    const auto at = reinterpret_cast<std::uintptr_t>(item);
    const auto begin = reinterpret_cast<std::uintptr_t>(table.begin);
    const auto end = reinterpret_cast<std::uintptr_t>(table.end);
    // With a stride of 20, begin + 40 is the third record while begin + 45 lies inside one and is
    // refused. An empty table has begin equal to end and refuses every address.
    if (at < begin || at >= end || (at - begin) % stride != 0)
        return nullptr;
    return static_cast<const T*>(item);
}

// Divides bytes by the stride, because the stride may differ from sizeof(T): 1380 bytes at a
// stride of 138 are 10 records, even if the type is 140 bytes long.
template <class T>
std::uint32_t record_count(range<const T*> table, std::size_t stride)
{
    const auto bytes = reinterpret_cast<const unsigned char*>(table.end) -
                       reinterpret_cast<const unsigned char*>(table.begin);
    return static_cast<std::uint32_t>(static_cast<std::size_t>(bytes) / stride);
}

// Does no bounds check of its own; callers compare the index with record_count first.
template <class T>
const T* record_at(range<const T*> table, std::size_t stride, std::uint64_t index)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(table.begin) +
                                      index * stride);
}

// Sub-directory or file list of a directory: [first, end) of a table of `count` records.
template <class T>
item_range index_range(range<const T*> table, std::uint64_t first, std::uint64_t end)
{
    const std::uint32_t count = record_count(table, sizeof(T));
    // Together the two tests keep first within the table too, and end - first from wrapping. With
    // 10 records, [4, 7) gives 3 items, [10, 10) gives an empty list, and [7, 4) or [8, 11) is
    // corrupt.
    if (first > end || end > count)
        return corrupt_list;
    return {record_at(table, sizeof(T), first), static_cast<std::uint32_t>(end - first),
            static_cast<std::uint32_t>(sizeof(T))};
}

} // namespace

template <unsigned V>
SgaArchive<V>::SgaArchive(std::shared_ptr<File> archive_file) : file(std::move(archive_file))
{
    {
        auto mapped_header = map_record<typename traits::header>(*file);
        if (!mapped_header)
            throw std::runtime_error("File is not an SGA archive");
        // Copied, because the mapped header goes out of scope with this block while the fields are
        // needed for the archive's whole life.
        header = *mapped_header;
    }

    // A version whose traits give no platform skips this check; for the others only the value 1 is
    // accepted.
    if (const auto platform = traits::platform(header); platform && *platform != 1)
        throw std::runtime_error("Unsupported platform value: " + std::to_string(*platform));

    const std::uint32_t data_header_size = header.data_header_size.value();
    data_header = file->map(traits::data_header_position(header), data_header_size);
    // A data header too short for its own locators is as unusable as one that is missing.
    if (!data_header || data_header->empty() ||
        data_header->length() < sizeof(typename traits::data_header))
        throw std::runtime_error("Invalid data header range");

    // The view needs no alignment, as the records are made of single bytes. It must come after the
    // length check, which guarantees that the locators are all there.
    locators = reinterpret_cast<const typename traits::data_header*>(data_header->begin);
    const auto& tables = locators->tables;

    if constexpr (traits::entry_point_stride_varies) {
        // Some writers lay these entry points out 138 bytes apart; the table that follows
        // the entry points then starts exactly there.
        const std::uint64_t offset = tables.entry_points.offset.value();
        // Becomes the nearest table start after the entry points, and stays at the maximum when no
        // table follows them, which then matches no layout.
        std::uint64_t next = UINT64_MAX;
        for (std::uint64_t other : {tables.directories.offset.value(), tables.files.offset.value(),
                                    tables.strings.offset.value()})
            if (other > offset)
                next = std::min(next, other);
        // Two entry points at offset 24 end at 24 + 276 = 300 when 138 bytes apart. If the next
        // table starts at 300 the stride becomes 138; if it starts at 304, the record type's own
        // size stays in force.
        if (next == offset + 138 * std::uint64_t{tables.entry_points.count.value()})
            entry_point_stride = 138;
    }

    // The stride must be settled before this call, since it decides both how many entry points fit
    // and where the table ends.
    entry_point_table = record_table<entry_point_record>(
        tables.entry_points.offset.value(), tables.entry_points.count.value(), entry_point_stride);
    directory_table = record_table<directory_record>(
        tables.directories.offset.value(), tables.directories.count.value(),
        sizeof(directory_record));
    file_table = record_table<file_record>(tables.files.offset.value(), tables.files.count.value(),
                                           sizeof(file_record));
    // An offset equal to the size passes and leaves an empty string table, where name offset 0
    // reads as an empty name and any other is invalid. The locator's count of strings is not used:
    // the table runs to the end of the data header.
    if (tables.strings.offset.value() > data_header_size)
        throw std::runtime_error("Invalid offset within data header for char");
    string_table = {reinterpret_cast<const char*>(data_header->begin) + tables.strings.offset.value(),
                    reinterpret_cast<const char*>(data_header->end)};
}

// A table that runs past the data header is cut to the whole records inside it, so that no
// record is ever read beyond the mapping while the rest of a damaged archive stays readable.
template <unsigned V>
template <class T>
range<const T*> SgaArchive<V>::record_table(std::uint32_t offset, std::uint32_t count,
                                            std::size_t stride) const
{
    const std::size_t size = data_header->length();
    if (offset > size) {
        std::string message = "Invalid offset within data header for ";
        // The prefix ends with an opening angle bracket, so version 5's files are reported as
        // struct sga_structs::file_t<5>.
        message += sga_structs::table_name<T>::prefix;
        message += std::to_string(V) + ">";
        throw std::runtime_error(message);
    }
    // Only whole records count; the last record of a 138-byte layout needs 138 bytes, not 140.
    const std::size_t record_length = std::min(stride, sizeof(T));
    const std::size_t room = size - offset;
    // The last record needs record_length bytes and each one before it a full stride. With both at
    // 138, 414 bytes of room hold (414 - 138) / 138 + 1 = 3 records and 413 hold 2. The first test
    // keeps the unsigned subtraction from wrapping.
    const std::uint64_t fitting = room < record_length ? 0 : (room - record_length) / stride + 1;
    // Records dropped here no longer exist for the rest of the class: a directory whose list
    // reaches into them gets corrupt_list from index_range.
    const std::uint64_t kept = std::min<std::uint64_t>(count, fitting);
    const unsigned char* begin = data_header->begin + offset;
    return {reinterpret_cast<const T*>(begin), reinterpret_cast<const T*>(begin + kept * stride)};
}

template <unsigned V>
auto SgaArchive<V>::as_entry_point(const void* item) const -> const entry_point_record*
{
    // sizeof would be wrong here: in a 138-byte layout the second entry point starts at 138, which
    // is no multiple of 140.
    return record_in(item, entry_point_table, entry_point_stride);
}

template <unsigned V>
auto SgaArchive<V>::as_directory(const void* item) const -> const directory_record*
{
    return record_in(item, directory_table, sizeof(directory_record));
}

template <unsigned V>
auto SgaArchive<V>::as_file(const void* item) const -> const file_record*
{
    return record_in(item, file_table, sizeof(file_record));
}

template <unsigned V>
auto SgaArchive<V>::root_of(const entry_point_record& entry) const -> const directory_record*
{
    const std::uint64_t index = entry.root_directory.value();
    // An index past the table gives null, which directories() and files() turn into an empty list,
    // not a corrupt one.
    if (index >= record_count(directory_table, sizeof(directory_record)))
        return nullptr;
    return record_at(directory_table, sizeof(directory_record), index);
}

template <unsigned V>
range<const char*> SgaArchive<V>::stored_name(std::uint32_t name_offset) const
{
    // An offset equal to the table's length is let through and gives an empty name, as the search
    // below then covers no bytes.
    if (name_offset > string_table.length())
        return literal_range(invalid_name);
    const char* begin = string_table.begin + name_offset;
    // The search is bounded, so text without a NUL stops at the table's end. directory_path
    // recognises such text by that end.
    const void* nul = std::memchr(begin, 0, static_cast<std::size_t>(string_table.end - begin));
    return {begin, nul ? static_cast<const char*>(nul) : string_table.end};
}

template <unsigned V>
range<const char*> SgaArchive<V>::name(const void* item) const
{
    if (const auto* entry = as_entry_point(item)) {
        // A name that fills all 64 bytes has no NUL and ends with the field.
        const void* nul = std::memchr(entry->name, 0, sizeof entry->name);
        return {entry->name, nul ? static_cast<const char*>(nul) : entry->name + sizeof entry->name};
    }

    std::uint32_t name_offset = 0;
    if (const auto* directory = as_directory(item))
        name_offset = directory->name_offset.value();
    else if (const auto* file_entry = as_file(item))
        name_offset = file_entry->name_offset.value();
    else
        return literal_range(corrupt_name);

    range<const char*> stored = stored_name(name_offset);
    // Compared by address, not by text: stored_name hands back this very array, while a stored
    // string that happens to read the same lies in the mapping.
    if (stored.begin == invalid_name)
        return stored;
    const char* last = stored.end;
    while (last != stored.begin && last[-1] != '\\')
        --last;
    return {last, stored.end};
}

// The path must be NUL-terminated inside the string table; a name that is not gives no path.
template <unsigned V>
const char* SgaArchive<V>::directory_path(const void* item) const
{
    // An entry point is the top of its own tree, so its path is empty, even though name() gives it
    // a name.
    if (as_entry_point(item))
        return "";
    const auto* directory = as_directory(item);
    if (!directory)
        return nullptr;
    range<const char*> stored = stored_name(directory->name_offset.value());
    // A NUL that was found lies before the table's end, so an end equal to it means there was
    // none, and the pointer could not be used as a C string.
    if (stored.begin == invalid_name || stored.end == string_table.end)
        return nullptr;
    return stored.begin;
}

template <unsigned V>
item_range SgaArchive<V>::directories(const void* item) const
{
    // An entry point stands for its root directory: its children are that record's children.
    if (const auto* entry = as_entry_point(item)) {
        item = root_of(*entry);
        // Must return here. A null item means the archive's root further down, so falling through
        // would list the entry points beneath one of themselves, and a walk of the tree would not
        // end.
        if (!item)
            return empty_list;
    }
    if (const auto* directory = as_directory(item))
        return index_range(directory_table, directory->first_directory.value(),
                           directory->end_directory.value());
    // Null is the archive's root. The list carries the stride found at opening, by which callers
    // must step from one entry point to the next.
    if (!item)
        return {entry_point_table.begin, record_count(entry_point_table, entry_point_stride),
                entry_point_stride};
    return empty_list;
}

template <unsigned V>
item_range SgaArchive<V>::files(const void* item) const
{
    if (const auto* entry = as_entry_point(item)) {
        item = root_of(*entry);
        if (!item)
            return empty_list;
    }
    if (const auto* directory = as_directory(item))
        return index_range(file_table, directory->first_file.value(), directory->end_file.value());
    // Reached for the archive's root, which holds entry points but no files, and for items that
    // are files themselves.
    return empty_list;
}

template <unsigned V>
std::optional<std::uint32_t> SgaArchive<V>::property(const void* item, file_property kind) const
{
    const auto* entry = as_file(item);
    if (!entry)
        return std::nullopt;
    switch (kind) {
    case file_property::size:
        return entry->size.value();
    case file_property::packed_size:
        return entry->packed_size.value();
    case file_property::modification_time: {
        std::optional<std::uint32_t> time = traits::modification_time(*entry);
        // Costs a read from the archive file on each call, so it is done only when the record has
        // no time and the version keeps a header before the data.
        if (!time && traits::crc_before_data)
            time = header_time(*entry);
        // An archive that kept no time wrote 0: there is no time to show or to give a file.
        if (time && *time == 0)
            return std::nullopt;
        return time;
    }
    }
    return std::nullopt;
}

// Version 2 keeps a file's time only in the header before its data, just before the CRC-32,
// read by the same rule: nothing when there is no room for that header or it cannot be read.
template <unsigned V>
std::optional<std::uint32_t> SgaArchive<V>::header_time(const file_record& entry) const
{
    const std::uint64_t offset = traits::entry_offset(header, entry);
    unsigned char bytes[4];
    // The header ends where the data starts, so the time lies at that start, less the header's
    // size, plus its place within the header. The size test comes first to keep the unsigned
    // subtraction from wrapping.
    if (offset < per_file_header_size ||
        !file->read(offset - per_file_header_size + per_file_header_time_at, 4, bytes))
        return std::nullopt;
    // Put together byte by byte, so the host's byte order does not matter: 78 56 34 12 in the file
    // gives 0x12345678.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
           std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}

template <unsigned V>
range<const unsigned char*> SgaArchive<V>::file_block(const void* item) const
{
    const auto* entry = as_file(item);
    if (!entry)
        return {};
    const auto block_offset = traits::block_offset(*entry);
    const auto table_offset = traits::block_table_offset(*locators);
    // Both the file's own offset and the table's base are needed; a version that lacks either
    // gives an empty range.
    if (!block_offset || !table_offset)
        return {};
    // Formed in 64 bits so that no wrap-around lets a block outside the data header pass.
    const std::uint64_t at = std::uint64_t{*block_offset} + *table_offset;
    // A block may end exactly at the data header's end: in 100 bytes, one at 80 is accepted and
    // one at 81 is not.
    if (at + block_size > data_header->length())
        return {};
    return {data_header->begin + at, data_header->begin + at + block_size};
}

// Only describes the entry: encrypted content and unknown storage are reported in the result, and
// refusing them is left to open_file.
template <unsigned V>
std::optional<entry_location> SgaArchive<V>::locate(const void* item) const
{
    const auto* entry = as_file(item);
    if (!entry)
        return std::nullopt;
    entry_location where{traits::entry_offset(header, *entry), entry->packed_size.value(),
                         entry->size.value(), traits::encrypted(*entry)};
    where.storage_kind = traits::storage_kind(*entry);
    where.verification = traits::verification(*entry);
    where.record_crc = traits::record_crc(*entry).value_or(0);
    // A CRC kept before the data covers the unpacked content. Otherwise a verification kind other
    // than 0 means the record's CRC covers the packed bytes, and with neither, crc keeps its
    // default.
    if (traits::crc_before_data)
        where.crc = crc_coverage::content;
    else if (where.verification.value_or(0) != 0)
        where.crc = crc_coverage::packed;
    return where;
}

template <unsigned V>
std::shared_ptr<File> SgaArchive<V>::open_file(const void* item, content_buffers* buffers) const
{
    const std::optional<entry_location> entry = locate(item);
    // An item that is not a file gives an empty pointer, while a file whose content cannot be
    // decoded throws with its name in the message.
    if (!entry)
        return {};
    if (entry->encrypted)
        throw std::runtime_error(encrypted_content_message(name(item)));
    if (entry->storage() == entry_storage::unknown)
        throw std::runtime_error(unknown_storage_message(name(item), *entry->storage_kind));
    return open_entry_content(file, entry->offset, entry->packed_size, entry->size,
                              entry->storage(), buffers);
}

template <unsigned V>
archive_info SgaArchive<V>::info() const
{
    // Filled by position, so the order must match archive_info's fields. The counts are of the
    // records kept at opening and can be lower than the locators claim.
    return {
        static_cast<std::uint16_t>(V),
        traits::platform(header),
        traits::data_header_position(header),
        header.data_header_size.value(),
        header.data_offset.value(),
        record_count(entry_point_table, entry_point_stride),
        record_count(directory_table, sizeof(directory_record)),
        record_count(file_table, sizeof(file_record)),
        utf16le_text(traits::archive_name(header)),
    };
}

// The member definitions are visible only in this source file, so each supported version must be
// instantiated here, in step with the extern list in the header; one left out would fail to link.
template class SgaArchive<2>;
template class SgaArchive<4>;
template class SgaArchive<5>;
template class SgaArchive<6>;
template class SgaArchive<7>;
template class SgaArchive<9>;
template class SgaArchive<10>;
