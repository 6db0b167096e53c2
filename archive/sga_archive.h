// The archive object of one SGA version: tables located at open, records read in place.
#pragma once

#include <memory>

#include "archive/archive.h"
#include "archive/version_traits.h"

// Presents one SGA version through the Archive interface, with version_traits supplying the
// layouts and rules that differ between versions. The constructor places the tables inside the
// mapped data header; the methods are const and resolve opaque item pointers against those tables.
// Items and stored names point into that mapping, so the archive must be kept alive while they are
// in use.
template <unsigned V>
class SgaArchive final : public Archive {
public:
    // Throws std::runtime_error when the header or the tables' placement is unusable.
    explicit SgaArchive(std::shared_ptr<File> archive_file);

    range<const char*> name(const void* item) const override;
    const char* directory_path(const void* item) const override;
    item_range directories(const void* item) const override;
    item_range files(const void* item) const override;
    std::optional<std::uint32_t> property(const void* item, file_property kind) const override;
    range<const unsigned char*> file_block(const void* item) const override;
    std::shared_ptr<File> open_file(const void* item,
                                    content_buffers* buffers = nullptr) const override;
    archive_info info() const override;
    std::optional<entry_location> locate(const void* item) const override;
    std::shared_ptr<File> archive_file() const override { return file; }

private:
    using traits = version_traits<V>;
    using entry_point_record = typename traits::entry_point;
    using directory_record = typename traits::directory;
    using file_record = typename traits::file;

    template <class T>
    range<const T*> record_table(std::uint32_t offset, std::uint32_t count,
                                 std::size_t stride) const;

    // These three tell what an item is by its address alone, and give null when it is no record of
    // their table.
    const entry_point_record* as_entry_point(const void* item) const;
    const directory_record* as_directory(const void* item) const;
    const file_record* as_file(const void* item) const;
    const directory_record* root_of(const entry_point_record& entry) const;
    range<const char*> stored_name(std::uint32_t name_offset) const;
    std::optional<std::uint32_t> header_time(const file_record& entry) const;

    std::shared_ptr<File> file;
    // Holds the bytes that locators and the four tables below point into.
    shared_bytes data_header;
    const typename traits::data_header* locators = nullptr;
    range<const entry_point_record*> entry_point_table;
    // Bytes from one entry point to the next. It can be smaller than the record type, so stepping
    // with typed pointer arithmetic would drift.
    std::uint32_t entry_point_stride = sizeof(entry_point_record);
    range<const directory_record*> directory_table;
    range<const file_record*> file_table;
    range<const char*> string_table;
    typename traits::header header;
};

// Keeps including files from instantiating the class themselves; the source file does it once for
// each version.
extern template class SgaArchive<2>;
extern template class SgaArchive<4>;
extern template class SgaArchive<5>;
extern template class SgaArchive<6>;
extern template class SgaArchive<7>;
extern template class SgaArchive<9>;
extern template class SgaArchive<10>;
