// Chunk files written from tree descriptions.
#include "testsupport/chunk_writer.h"

#include <cstring>

#include "formats/chunk_file.h"

namespace chunk_test {

// The casts keep the low eight bits, so 0x1234 is appended as 34 12 whatever the host's byte
// order.
void put_u16(byte_buffer& out, std::uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put_u32(byte_buffer& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void put_u64(byte_buffer& out, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void put_f32(byte_buffer& out, float value)
{
    // Copying the bytes keeps the exact bit pattern, NaNs included; 1.0f becomes 00 00 80 3F.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
}

// Adds neither length nor terminator, and embedded NULs are kept.
void put_text(byte_buffer& out, const std::string& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

chunk_spec data_chunk(std::string id, std::uint32_t version, byte_buffer data, std::string name)
{
    chunk_spec c;
    c.id = std::move(id);
    c.version = version;
    c.data = std::move(data);
    c.name = std::move(name);
    return c;
}

chunk_spec folder_chunk(std::string id, std::uint32_t version, std::vector<chunk_spec> children,
                        std::string name)
{
    chunk_spec c;
    c.folder = true;
    c.id = std::move(id);
    c.version = version;
    c.children = std::move(children);
    c.name = std::move(name);
    return c;
}

// Builds the payload first, recursively for folders, because the header in front of it states its
// length.
byte_buffer chunk_bytes(const chunk_spec& chunk, unsigned container_version)
{
    byte_buffer payload;
    if (chunk.folder) {
        for (const chunk_spec& child : chunk.children) {
            // Children take the same container version, as their headers differ: 20 bytes, or 28
            // in version 3. A folder around one unnamed 5-byte chunk thus declares 25 or 33.
            const byte_buffer bytes = chunk_bytes(child, container_version);
            payload.insert(payload.end(), bytes.begin(), bytes.end());
        }
    } else {
        payload = chunk.data;
    }
    byte_buffer name(chunk.name.begin(), chunk.name.end());
    // The terminator counts in the declared length: "abc" gives 4, an empty name 0.
    if (!name.empty())
        name.push_back(0);

    byte_buffer out;
    // An override is written at its own length, so one that is not four bytes long moves the
    // fields after it.
    put_text(out, chunk.type.value_or(chunk.folder ? "FOLD" : "DATA"));
    std::string id = chunk.id;
    // Short ids are padded with spaces and longer ones cut to four bytes.
    id.resize(4, ' ');
    put_text(out, id);
    put_u32(out, chunk.version);
    // An override changes only the declared number; the payload is still written whole, and an
    // enclosing folder counts the real bytes.
    put_u32(out, chunk.size.value_or(static_cast<std::uint32_t>(payload.size())));
    put_u32(out, chunk.name_length.value_or(static_cast<std::uint32_t>(name.size())));
    if (container_version == 3) {
        put_u32(out, chunk.min_version);
        put_u32(out, chunk.flags);
    }
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The version is not checked: any value other than 3 gets the short header, here and in the
// chunks.
byte_buffer make_chunk_file(const std::vector<chunk_spec>& chunks, unsigned container_version)
{
    byte_buffer out(formats::chunk_file_signature.begin(), formats::chunk_file_signature.end());
    put_u32(out, container_version);
    put_u32(out, 1);
    if (container_version == 3) {
        put_u32(out, 36);
        put_u32(out, 28);
        put_u32(out, 1);
    }
    for (const chunk_spec& chunk : chunks) {
        const byte_buffer bytes = chunk_bytes(chunk, container_version);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace chunk_test
