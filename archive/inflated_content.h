// The inflated bytes of a compressed entry, gathered into blocks and handed out as a File.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/content_buffers.h"
#include "io/file.h"

// Either one block of the whole size, taken at once when the size is believed, or blocks
// taken only as the decoder fills them: 1 MiB first, then each as large as everything before
// it, at most 32 MiB. So what a record claims never takes more memory than one block beyond
// what the stream made, and every block starts at a whole MiB, as the writers' chunks do.
// Throws std::runtime_error "Could not allocate memory for decompressed data" when a block
// cannot be had.
class inflated_content {
public:
    inflated_content(content_buffers& pool, std::uint64_t size, bool at_once);
    inflated_content(const inflated_content&) = delete;
    inflated_content& operator=(const inflated_content&) = delete;
    ~inflated_content();

    // Where the next bytes go: the rest of the current block, taking a new one when that is
    // full; empty once all `size` bytes are made.
    std::span<unsigned char> room();
    // `length` bytes of room() were written.
    void filled(std::size_t length);
    std::uint64_t made() const { return made_; }

    // The content as a File; call once, after all `size` bytes are made.
    std::shared_ptr<File> finish();

    struct placed_block {
        std::uint64_t start;
        content_buffers::block bytes;
    };

private:
    content_buffers& pool_;
    std::uint64_t size_;
    bool at_once_;
    std::uint64_t made_ = 0;
    std::uint64_t taken_ = 0; // bytes of the blocks taken so far
    std::vector<placed_block> blocks_;
};
