// Inflated bytes in one block or in blocks that grow with the output.
#include "archive/inflated_content.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Collects decoded bytes in pool blocks, then serves them as a File. A decoder writes into room()
// and reports the length through filled(), in turn, until size_ bytes are made; finish() then
// moves the blocks into a CompressedFile. made_ counts bytes written and taken_ the bytes of all
// blocks; a new block is taken only when the two meet, so the blocks lie end to end in order of
// start, which map() needs for its binary search.
constexpr std::uint64_t first_block = 1u << 20;
constexpr std::uint64_t largest_block = 32u << 20;

using placed_block = inflated_content::placed_block;

// The content in its blocks; a range that lies in one block points into it and keeps the
// whole content alive, one that spans two is a copy of its own.
class CompressedFile final : public File, public std::enable_shared_from_this<CompressedFile> {
public:
    CompressedFile(std::vector<placed_block> blocks, std::uint64_t length)
        : blocks_(std::move(blocks)), length_(length)
    {
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, length_))
            return {};
        // The last block starting at or before `offset`.
        const auto holder = std::prev(std::upper_bound(
            blocks_.begin(), blocks_.end(), offset,
            [](std::uint64_t at, const placed_block& b) { return at < b.start; }));
        // A block records no length of its own: it ends where the next one starts, the last at
        // length_. With starts at 0, 1, 2 and 4 MiB, offset 3 MiB falls in the third block, which
        // ends at 4 MiB.
        const std::uint64_t end =
            std::next(holder) == blocks_.end() ? length_ : std::next(holder)->start;
        if (offset + length <= end) {
            unsigned char* begin = holder->bytes.data() + (offset - holder->start);
            // The deleter frees only the small byte_range; holding self is what keeps the block's
            // bytes alive. This needs the object to be owned by a shared_ptr, as finish() makes
            // it.
            std::shared_ptr<CompressedFile> self = shared_from_this();
            return shared_bytes(new byte_range{begin, begin + length},
                                [self](byte_range* r) { delete r; });
        }
        auto* copy = new unsigned char[length];
        std::uint32_t done = 0;
        for (auto b = holder; done < length; ++b) {
            // Non-zero only in the first block; each later one is copied from its beginning.
            const std::uint64_t from = offset + done - b->start;
            const std::uint64_t b_end =
                std::next(b) == blocks_.end() ? length_ : std::next(b)->start;
            const auto part = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(length - done, b_end - b->start - from));
            std::memcpy(copy + done, b->bytes.data() + from, part);
            done += part;
        }
        return shared_bytes(new byte_range{copy, copy + length}, [copy](byte_range* r) {
            delete r;
            delete[] copy;
        });
    }

    std::uint64_t size() override { return length_; }

private:
    std::vector<placed_block> blocks_;
    std::uint64_t length_;
};

} // namespace

inflated_content::inflated_content(content_buffers& pool, std::uint64_t size, bool at_once)
    : pool_(pool), size_(size), at_once_(at_once)
{
}

inflated_content::~inflated_content() = default;

std::span<unsigned char> inflated_content::room()
{
    // A content of size 0 is complete from the start, so the second test lets finish() still take
    // its one block.
    if (made_ == size_ && !blocks_.empty())
        return {};
    if (made_ == taken_) {
        // For 5 MiB the blocks are 1, 1, 2 and 1 MiB: each matches what was taken before, and the
        // last is cut to what remains.
        const std::uint64_t wanted =
            at_once_ ? size_
                     : std::min(size_ - taken_, std::clamp(taken_, first_block, largest_block));
        content_buffers::block block = pool_.take(static_cast<std::size_t>(wanted));
        if (!block)
            throw std::runtime_error("Could not allocate memory for decompressed data");
        blocks_.push_back({taken_, std::move(block)});
        taken_ += wanted;
    }
    const placed_block& last = blocks_.back();
    return {last.bytes.data() + (made_ - last.start), static_cast<std::size_t>(taken_ - made_)};
}

// The length must not exceed the span room() last gave; nothing here checks it.
void inflated_content::filled(std::size_t length) { made_ += length; }

std::shared_ptr<File> inflated_content::finish()
{
    if (blocks_.empty())
        room(); // an empty content still has a block to point into
    return std::make_shared<CompressedFile>(std::move(blocks_), size_);
}
