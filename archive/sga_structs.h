// On-disk records of SGA versions 2, 4, 5, 6, 7, 9 and 10: packed, little-endian on every host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sga_structs {

// An unsigned little-endian integer of N bytes with alignment 1, so records built from these
// have no padding and can be viewed in place at any address of a mapping.
template <std::size_t N, class T>
struct le_uint {
    unsigned char bytes[N];

    T value() const
    {
        T v = 0;
        for (std::size_t i = N; i-- > 0;)
            v = static_cast<T>((v << 8) | bytes[i]);
        return v;
    }
};
using u16 = le_uint<2, std::uint16_t>;
using u32 = le_uint<4, std::uint32_t>;
using u64 = le_uint<8, std::uint64_t>;

template <std::size_t N>
struct unread {
    unsigned char bytes[N];
};

// File headers.
template <unsigned V> struct header_t;

template <> struct header_t<2> {
    char magic[8];
    u16 version_major;
    u16 version_minor;
    unread<160> unread_12;
    u32 data_header_size;
    u32 data_offset;
};
template <> struct header_t<4> {
    char magic[8];
    u16 version_major;
    u16 version_minor;
    unread<160> unread_12;
    u32 data_header_size;
    u32 data_offset;
    u32 platform;
};
template <> struct header_t<5> {
    char magic[8];
    u16 version_major;
    u16 version_minor;
    unread<160> unread_12;
    u32 data_header_size;
    u32 data_offset;
    u32 data_header_offset;
    u32 platform;
};
template <unsigned V> struct header_6_7 {
    char magic[8];
    u16 version_major;
    u16 version_minor;
    unread<128> unread_12;
    u32 data_header_size;
    u32 data_offset;
    u32 platform;
};
template <> struct header_t<6> : header_6_7<6> {};
template <> struct header_t<7> : header_6_7<7> {};
template <unsigned V> struct header_9_10 {
    char magic[8];
    u16 version_major;
    u16 version_minor;
    unread<128> unread_12;
    u64 data_header_offset;
    u32 data_header_size;
    u64 data_offset;
    unread<8> unread_160;
    u32 platform;
};
template <> struct header_t<9> : header_9_10<9> {};
// Real version 10 archives follow the header with a 256-byte signature that is never read.
template <> struct header_t<10> : header_9_10<10> {};

// Table locators at the start of the data header: offset and count of each table.
template <class Count> struct locator {
    u32 offset;
    Count count;
};
template <class Count> struct locators {
    locator<Count> entry_points;
    locator<Count> directories;
    locator<Count> files;
    locator<Count> strings;
};

template <unsigned V> struct data_header_t;
template <> struct data_header_t<2> { locators<u16> tables; };
template <> struct data_header_t<4> { locators<u16> tables; };
template <> struct data_header_t<5> { locators<u16> tables; };
template <> struct data_header_t<6> { locators<u32> tables; };
template <> struct data_header_t<7> {
    locators<u32> tables;
    u32 block_table_offset; // base of the 20-byte file blocks
};
template <> struct data_header_t<9> { locators<u32> tables; };
// Real version 10 archives go on with three u32 of a hash table that is never read.
template <> struct data_header_t<10> { locators<u32> tables; };

// Entry points.
template <class Index, std::size_t Tail> struct entry_point_layout {
    char name[64];
    unread<64> unread_64;
    Index root_directory;
    unread<Tail> unread_tail;
};
template <unsigned V> struct entry_point_t;
template <> struct entry_point_t<2> : entry_point_layout<u16, 10> {};
template <> struct entry_point_t<4> : entry_point_layout<u16, 10> {};
template <> struct entry_point_t<5> : entry_point_layout<u16, 8> {};
template <> struct entry_point_t<6> : entry_point_layout<u32, 16> {};
template <> struct entry_point_t<7> : entry_point_layout<u32, 16> {};
template <> struct entry_point_t<9> : entry_point_layout<u32, 16> {};
template <> struct entry_point_t<10> : entry_point_layout<u32, 16> {};

// Directories: sub-directories [first_directory, end_directory), files [first_file, end_file).
template <class Index> struct directory_layout {
    u32 name_offset;
    Index first_directory;
    Index end_directory;
    Index first_file;
    Index end_file;
};
template <unsigned V> struct directory_t;
template <> struct directory_t<2> : directory_layout<u16> {};
template <> struct directory_t<4> : directory_layout<u16> {};
template <> struct directory_t<5> : directory_layout<u16> {};
template <> struct directory_t<6> : directory_layout<u32> {};
template <> struct directory_t<7> : directory_layout<u32> {};
template <> struct directory_t<9> : directory_layout<u32> {};
template <> struct directory_t<10> : directory_layout<u32> {};

// Files.
template <unsigned V> struct file_t;
template <> struct file_t<2> {
    u32 name_offset;
    unread<4> unread_4;
    u32 data_offset;
    u32 packed_size;
    u32 size;
};
template <std::size_t Tail> struct file_layout_4_to_6 {
    u32 name_offset;
    u32 data_offset;
    u32 packed_size;
    u32 size;
    u32 modification_time;
    unread<Tail> unread_20;
};
template <> struct file_t<4> : file_layout_4_to_6<2> {};
template <> struct file_t<5> : file_layout_4_to_6<2> {};
// From version 6 on, a record carries a verification kind and a CRC-32: where the kind is not 0,
// the CRC-32 covers the entry's packed bytes.
template <> struct file_t<6> {
    u32 name_offset;
    u32 data_offset;
    u32 packed_size;
    u32 size;
    u32 modification_time;
    unsigned char verification;
    unread<1> unread_21;
    u32 crc;
};
template <> struct file_t<7> {
    u32 name_offset;
    u32 data_offset;
    u32 packed_size;
    u32 size;
    u32 modification_time;
    unsigned char verification;
    unread<1> unread_21;
    u32 crc;
    u32 block_offset; // the file's 20-byte block, from the data header's block_table_offset
};
template <> struct file_t<9> {
    u32 name_offset;
    unread<4> unread_4;
    u64 data_offset;
    u32 packed_size;
    u32 size;
    u32 modification_time;
    unsigned char verification;
    unread<1> unread_29;
    u32 crc;
};
// No modification time; the storage byte's low four bits are the kind of storage (0 stored,
// 1 and 2 zlib, 3 and 4 Brotli), its high four bits the kind of encryption (0 none).
template <> struct file_t<10> {
    u32 name_offset;
    unread<4> unread_4; // a hash offset
    u64 data_offset;
    u32 packed_size;
    u32 size;
    unsigned char verification;
    unsigned char storage;
    u32 crc;
};

// Type names that messages use for each table, fixed whatever the toolchain.
template <class T> struct table_name;
template <unsigned V> struct table_name<entry_point_t<V>> {
    static constexpr const char* prefix = "struct sga_structs::entry_point_t<";
};
template <unsigned V> struct table_name<directory_t<V>> {
    static constexpr const char* prefix = "struct sga_structs::directory_t<";
};
template <unsigned V> struct table_name<file_t<V>> {
    static constexpr const char* prefix = "struct sga_structs::file_t<";
};

// The layouts above, checked against the format's tables.
#define SGA_CHECK(T, field, at) static_assert(offsetof(T, field) == (at), #T "." #field)
static_assert(sizeof(header_t<2>) == 180 && sizeof(header_t<4>) == 184);
static_assert(sizeof(header_t<5>) == 188 && sizeof(header_t<6>) == 152);
static_assert(sizeof(header_t<7>) == 152 && sizeof(header_t<9>) == 172);
static_assert(sizeof(header_t<10>) == 172);
SGA_CHECK(header_t<2>, data_header_size, 172);
SGA_CHECK(header_t<2>, data_offset, 176);
SGA_CHECK(header_t<4>, platform, 180);
SGA_CHECK(header_t<5>, data_header_offset, 180);
SGA_CHECK(header_t<5>, platform, 184);
SGA_CHECK(header_t<6>, data_header_size, 140);
SGA_CHECK(header_t<7>, data_offset, 144);
SGA_CHECK(header_t<7>, platform, 148);
SGA_CHECK(header_t<9>, data_header_offset, 140);
SGA_CHECK(header_t<9>, data_header_size, 148);
SGA_CHECK(header_t<9>, data_offset, 152);
SGA_CHECK(header_t<9>, platform, 168);
SGA_CHECK(header_t<10>, data_header_offset, 140);
SGA_CHECK(header_t<10>, data_offset, 152);
SGA_CHECK(header_t<10>, platform, 168);

static_assert(sizeof(data_header_t<2>) == 24 && sizeof(data_header_t<5>) == 24);
static_assert(sizeof(data_header_t<6>) == 32 && sizeof(data_header_t<9>) == 32);
static_assert(sizeof(data_header_t<7>) == 36 && sizeof(data_header_t<10>) == 32);
SGA_CHECK(data_header_t<5>, tables.directories.offset, 6);
SGA_CHECK(data_header_t<5>, tables.strings.count, 22);
SGA_CHECK(data_header_t<9>, tables.directories.offset, 8);
SGA_CHECK(data_header_t<9>, tables.strings.count, 28);
SGA_CHECK(data_header_t<7>, block_table_offset, 32);

static_assert(sizeof(entry_point_t<2>) == 140 && sizeof(entry_point_t<4>) == 140);
static_assert(sizeof(entry_point_t<5>) == 138 && sizeof(entry_point_t<6>) == 148);
static_assert(sizeof(entry_point_t<7>) == 148 && sizeof(entry_point_t<9>) == 148);
SGA_CHECK(entry_point_t<5>, root_directory, 128);
SGA_CHECK(entry_point_t<9>, root_directory, 128);
static_assert(sizeof(entry_point_t<10>) == 148 && sizeof(directory_t<10>) == 20);

static_assert(sizeof(directory_t<5>) == 12 && sizeof(directory_t<9>) == 20);
SGA_CHECK(directory_t<5>, end_file, 10);
SGA_CHECK(directory_t<9>, end_file, 16);

static_assert(sizeof(file_t<2>) == 20 && sizeof(file_t<4>) == 22 && sizeof(file_t<5>) == 22);
static_assert(sizeof(file_t<6>) == 26 && sizeof(file_t<7>) == 30 && sizeof(file_t<9>) == 34);
SGA_CHECK(file_t<2>, data_offset, 8);
SGA_CHECK(file_t<2>, size, 16);
SGA_CHECK(file_t<5>, modification_time, 16);
SGA_CHECK(file_t<6>, verification, 20);
SGA_CHECK(file_t<6>, crc, 22);
SGA_CHECK(file_t<7>, verification, 20);
SGA_CHECK(file_t<7>, crc, 22);
SGA_CHECK(file_t<7>, block_offset, 26);
SGA_CHECK(file_t<9>, data_offset, 8);
SGA_CHECK(file_t<9>, packed_size, 16);
SGA_CHECK(file_t<9>, modification_time, 24);
SGA_CHECK(file_t<9>, verification, 28);
SGA_CHECK(file_t<9>, crc, 30);
static_assert(sizeof(file_t<10>) == 30);
SGA_CHECK(file_t<10>, data_offset, 8);
SGA_CHECK(file_t<10>, packed_size, 16);
SGA_CHECK(file_t<10>, size, 20);
SGA_CHECK(file_t<10>, verification, 24);
SGA_CHECK(file_t<10>, storage, 25);
SGA_CHECK(file_t<10>, crc, 26);
#undef SGA_CHECK

} // namespace sga_structs
