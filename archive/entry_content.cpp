// Stored entries as windows onto the archive file; compressed entries inflated into one block.
#include "archive/entry_content.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "archive/archive.h"
#include "archive/inflate.h"
#include "archive/name_text.h"

namespace {

class UncompressedFile final : public File {
public:
    UncompressedFile(std::shared_ptr<File> archive_file, std::uint64_t offset,
                     std::uint64_t length)
        : archive_file_(std::move(archive_file)), offset_(offset), length_(length)
    {
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, length_))
            return {};
        // A version 9 or 10 entry can claim an offset near 2^64; the sum must not wrap into the
        // file.
        if (offset_ + offset < offset_)
            return {};
        return archive_file_->map(offset_ + offset, length);
    }

    copy_result copy_to(int out, std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, length_) || offset_ + offset < offset_)
            return copy_result::source_unavailable;
        return archive_file_->copy_to(out, offset_ + offset, length);
    }

    std::uint64_t size() override { return length_; }

private:
    std::shared_ptr<File> archive_file_;
    std::uint64_t offset_;
    std::uint64_t length_;
};

// The object and its inflated bytes share one malloc block: the bytes follow the object.
class CompressedFile final : public File, public std::enable_shared_from_this<CompressedFile> {
public:
    explicit CompressedFile(std::uint64_t length) : length_(length) {}

    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, length_))
            return {};
        unsigned char* begin = data() + offset;
        std::shared_ptr<CompressedFile> self = shared_from_this();
        return shared_bytes(new byte_range{begin, begin + length},
                            [self](byte_range* r) { delete r; });
    }

    std::uint64_t size() override { return length_; }

private:
    std::uint64_t length_;
};

std::shared_ptr<CompressedFile> allocate_compressed_file(std::uint32_t size)
{
    const char* message = "Could not allocate memory for decompressed data";
    // Only a platform with a 32-bit size type can fail to express the block's length.
    if constexpr (sizeof(std::size_t) <= sizeof(std::uint32_t))
        if (size > SIZE_MAX - sizeof(CompressedFile))
            throw std::runtime_error(message);
    void* block = std::malloc(sizeof(CompressedFile) + size);
    if (!block)
        throw std::runtime_error(message);

    auto* object = new (block) CompressedFile(size);
    // Should the control block fail to allocate, shared_ptr runs the deleter itself.
    return std::shared_ptr<CompressedFile>(object, [](CompressedFile* p) {
        p->~CompressedFile();
        std::free(p);
    });
}

// Packed streams up to this size are mapped whole and inflated in one pass by the fast decoder;
// larger ones are fed to zlib a window at a time, so that no more than one window of them is
// mapped, and resident, beside the inflated bytes.
constexpr std::uint32_t whole_stream_limit = 16u << 20;
constexpr std::uint32_t stream_window = 4u << 20;

bool inflate_packed(File& archive_file, std::uint64_t offset, std::uint32_t packed_size,
                    unsigned char* out, std::uint32_t size)
{
    if (packed_size <= whole_stream_limit) {
        // Unmappable packed bytes leave the inflater without input, like a short stream.
        shared_bytes packed = archive_file.map(offset, packed_size);
        const unsigned char* in = packed ? packed->begin : nullptr;
        return inflate_exactly(in, packed ? packed->length() : 0, out, size);
    }
    // As with one mapping, a stream not wholly inside the file gives no input at all; the
    // range is contiguous, so its two ends decide.
    if (offset + packed_size < offset || !archive_file.map(offset, 1) ||
        !archive_file.map(offset + packed_size - 1, 1))
        return false;
    zlib_inflater inflater(out, size);
    for (std::uint32_t at = 0; at < packed_size;) {
        const std::uint32_t length = std::min(stream_window, packed_size - at);
        shared_bytes window = archive_file.map(offset + at, length);
        if (!window || !inflater.feed(window->begin, window->length()))
            break;
        at += length;
    }
    return inflater.complete();
}

} // namespace

std::shared_ptr<File> open_entry_content(std::shared_ptr<File> archive_file,
                                         std::uint64_t absolute_offset,
                                         std::uint32_t packed_size, std::uint32_t size)
{
    if (packed_size == size)
        return std::make_shared<UncompressedFile>(std::move(archive_file), absolute_offset, size);

    std::shared_ptr<CompressedFile> content = allocate_compressed_file(size);
    if (size == 0)
        return content;

    const bool inflated =
        inflate_packed(*archive_file, absolute_offset, packed_size, content->data(), size);
    // Packed bytes cut away by another process read as zeros: whatever came of them, it is not
    // the entry's content.
    if (archive_file->changed_on_disk())
        throw std::runtime_error(archive_changed_message);
    if (!inflated)
        throw std::runtime_error("Could not fully decompress data");
    return content;
}

std::string encrypted_content_message(range<const char*> stored_name)
{
    return native_path_text(name_text(stored_name)) + " is encrypted";
}
