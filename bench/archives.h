// The synthetic archives of the benchmark figures, built with the test-support writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content.h"
#include "testsupport/sga_writer.h"

// Version 7: counts are 32-bit, and its records carry every field the file list shows.
inline constexpr unsigned bench_archive_version = 7;

// Ten files in the root and one sub-directory "data" holding the rest in directories of 1000,
// so that the first directory lists the same 11 items whatever the total.
void write_listing_archive(const std::string& path, std::uint32_t total_files);

// The image of an archive whose entry point holds `count` files and nothing else: names in an
// order unrelated to the archive's, random sizes, packed sizes and times, and no content, for
// the window (which reads only the records).
sga_test::byte_buffer flat_directory_archive(std::uint32_t count);

// `count` stored files of random bytes, `mean_size` on average (half to one and a half times
// it), in directories of 100. Returns the total content bytes.
std::uint64_t write_stored_tree_archive(const std::string& path, std::uint32_t count,
                                        std::uint32_t mean_size);

// `count` small files (0.5 to 4 KB) in one directory "small" below the entry point, every
// other one zlib-compressed text and the rest stored binary records, as a folder of scripts and
// small assets; times kept. Returns the total content bytes.
std::uint64_t write_small_files_archive(const std::string& path, std::uint32_t count);

// One file "content.bin" in the root: stored, zlib-compressed at the default level, or as the
// writer encodes the other storages.
void write_single_file_archive(const std::string& path, sga_test::byte_buffer content,
                               sga_test::Storage storage);

// Where a compressed entry's stream lies in the archive file.
struct packed_stream {
    std::uint64_t offset;
    std::uint32_t packed_size;
    std::uint32_t size;
    content_kind kind;
};

// zlib-compressed files of text (scripts), structured binary (models) and incompressible
// bytes (textures, sounds) of assorted sizes, until their contents reach `content_bytes`.
std::vector<packed_stream> write_mixed_archive(const std::string& path,
                                               std::uint64_t content_bytes);

// Files as many archives hold them: about 1,550 zlib-compressed files of 60 to 200 KB (text,
// binary and a few incompressible), all in one directory "assets" below the entry point, among
// them one binary file of 7.7 MB and one incompressible file of a little over 16 MiB, which is
// streamed rather than inflated ahead. Packed at zlib's fastest level, which keeps building the
// archive short.
struct archive_totals {
    std::uint64_t bytes = 0, packed = 0;
    std::size_t files = 0;
};
archive_totals write_one_directory_archive(const std::string& path);

// The archive of the scaling curve: `directories` directories "dir000000", "dir000001", ... below the
// entry point, each holding the same files of about 80 MiB, zlib-compressed: many small text
// files (documents, headers, scripts), binary ones of up to a few MiB (libraries, programs)
// and one incompressible file of 4 MiB. The same directory in every place keeps the work of
// each exactly equal, so that one process per directory measures the machine's ceiling.
// Every text file holds the word `scaling_needle` on one line; no binary file holds it.
inline constexpr const char* scaling_needle = "tarnwick-scaling-needle";
archive_totals write_scaling_archive(const std::string& path, unsigned directories);
