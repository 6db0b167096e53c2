// A readable file of known length that hands out byte ranges under shared ownership.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "io/range.h"

using byte_range = range<const unsigned char*>;
using shared_bytes = std::shared_ptr<byte_range>;

// Which file on which device: two paths name the same file when their identities are equal.
struct file_identity {
    std::uint64_t device;
    std::uint64_t inode;

    bool operator==(const file_identity&) const = default;
};

class File {
public:
    virtual ~File() = default;

    // Bytes [offset, offset + length), kept alive by the returned pointer; empty when they
    // cannot be provided (for example because they do not lie wholly inside the file).
    virtual shared_bytes map(std::uint64_t offset, std::uint32_t length) = 0;

    virtual std::uint64_t size() = 0;

    // Copies bytes [offset, offset + length) into `out`; false when map would give nothing.
    // Bytes read once and let go cost a disk file no mapping: no page-table work, and no unmap
    // that interrupts every other core of a process with threads.
    virtual bool read(std::uint64_t offset, std::uint32_t length, unsigned char* out);

    // True once the file was seen to change under its mappings (another process truncated or
    // rewrote it): bytes read since then may not be the file's, so no reader may report what it
    // read as good after this turned true.
    virtual bool changed_on_disk() const { return false; }

    // The disk file behind the bytes, for files that have one.
    virtual std::optional<file_identity> identity() const { return std::nullopt; }

    enum class copy_result { copied, not_supported, source_unavailable, write_failed };

    // Copies bytes [offset, offset + length) into the open file descriptor `out` inside the
    // kernel, without mapping them, where this kind of file can. not_supported asks the caller
    // to map and write the bytes itself; source_unavailable means map would give nothing too.
    virtual copy_result copy_to(int /*out*/, std::uint64_t /*offset*/, std::uint32_t /*length*/)
    {
        return copy_result::not_supported;
    }
};

// Bytes [offset, offset + length) lie inside a file of `size` bytes; written so it cannot wrap.
inline bool range_inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}
