// The chunk container: a header, then typed, versioned, named chunks, DATA chunks holding bytes
// and FOLD chunks holding further chunks. Reading it walks the whole tree once, checking every
// header, name and payload against the chunk (or file) that holds it: a chunk that runs past
// its parent is clamped, marked truncated and reported, never trusted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The 16 bytes at the start of every chunk file, compared as bytes.
inline constexpr std::array<unsigned char, 16> chunk_file_signature = {
    0x52, 0x65, 0x6C, 0x69, 0x63, 0x20, 0x43, 0x68, 0x75, 0x6E, 0x6B, 0x79, 0x0D, 0x0A, 0x1A, 0x00};

// FOLD chunks nested deeper than this are reported, and their contents not read.
inline constexpr unsigned max_chunk_depth = 64;
// A file of more chunks than this (a few bytes each) is reported, and the rest not read: the
// tree's memory stays a small multiple of what real files need.
inline constexpr std::size_t max_chunk_count = std::size_t{1} << 20;

enum class chunk_kind { data, folder };

struct chunk {
    chunk_kind kind = chunk_kind::data;
    std::array<unsigned char, 4> id{}; // raw bytes, NULs included
    std::uint32_t version = 0;
    std::uint32_t size = 0;        // the payload size as declared, even when truncated
    std::uint32_t min_version = 0; // container version 3 only
    std::uint32_t flags = 0;       // container version 3 only
    std::string name;              // up to the first NUL, UTF-8 (malformed bytes as U+FFFD)
    std::size_t offset = 0;        // of the chunk's header, from the start of the file
    std::span<const unsigned char> data; // the payload as far as the parent holds it (empty
                                         // at the parent's end when the header is cut)
    bool truncated = false;        // the header's name or payload ran past the parent
    std::vector<chunk> children;   // FOLD chunks only, as far as they could be read

    bool is(chunk_kind k, std::string_view four) const;
    // The first child that is(k, four), or nullptr.
    const chunk* child(chunk_kind k, std::string_view four) const;
    // The id for display: printable ASCII as it is, any other byte as \xNN.
    std::string id_text() const;
    // "DATA" or "FOLD", then the id: "DATA TMAN".
    std::string label() const;
};

// Something the walk did not trust: where it was met and what it was.
struct chunk_problem {
    std::size_t offset = 0;
    std::string message;
};

struct chunk_tree {
    std::uint32_t version = 0;     // of the container: 1, 3 or 4
    std::uint32_t second_word = 0; // 1 in every known file
    std::size_t header_size = 0;   // where the first chunk starts
    std::vector<chunk> chunks;     // the top level
    std::vector<chunk_problem> problems; // in file order; empty when every size was consistent
};

bool has_chunk_signature(std::span<const unsigned char> file);

// The tree of `file`. Throws format_error when the file header is not one of versions 1, 3 and
// 4; inconsistent chunks do not throw but end their parent's list and are reported in
// `problems`. The spans point into `file`.
chunk_tree read_chunk_tree(std::span<const unsigned char> file);

// Throws format_error naming `c` when it is truncated: for decoders that must not take part of a
// chunk for the whole.
void require_whole(const chunk& c);

} // namespace formats
