// Builds chunk files from a small tree description: the container of versions 1, 3 and 4, with
// overrides of the declared sizes for damage made on purpose. For tests, fuzz seeds, benchmarks
// and the sample archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chunk_test {

using byte_buffer = std::vector<unsigned char>;

struct chunk_spec {
    bool folder = false;
    std::string id;            // four bytes, NULs allowed
    std::uint32_t version = 1;
    std::string name{};        // written with a terminating NUL when not empty
    byte_buffer data{};        // DATA chunks
    std::vector<chunk_spec> children{}; // FOLD chunks
    std::uint32_t min_version = 1, flags = 0; // container version 3 only
    // Overrides of the header as written.
    std::optional<std::string> type{};          // in place of "DATA" / "FOLD"
    std::optional<std::uint32_t> size{};        // in place of the payload's length
    std::optional<std::uint32_t> name_length{}; // in place of the name's length
};

chunk_spec data_chunk(std::string id, std::uint32_t version, byte_buffer data,
                      std::string name = {});
chunk_spec folder_chunk(std::string id, std::uint32_t version, std::vector<chunk_spec> children,
                        std::string name = {});

// One chunk, header and payload, as written in a container of `container_version`.
byte_buffer chunk_bytes(const chunk_spec& chunk, unsigned container_version = 4);
// A whole file: signature, header (version 3 with its 36, 28, 1), then the chunks.
byte_buffer make_chunk_file(const std::vector<chunk_spec>& chunks, unsigned container_version = 4);

// Little-endian appends, for building payloads.
void put_u16(byte_buffer& out, std::uint16_t value);
void put_u32(byte_buffer& out, std::uint32_t value);
void put_u64(byte_buffer& out, std::uint64_t value);
void put_f32(byte_buffer& out, float value);
void put_text(byte_buffer& out, const std::string& bytes);

} // namespace chunk_test
