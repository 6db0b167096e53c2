// Stored entries as windows onto the archive file; compressed entries inflated into one block.
#include "archive/entry_content.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "archive/content_buffers.h"
#include "archive/content_decoder.h"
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

// The inflated bytes live in a block of the run's pool and go back to it with the last range.
class CompressedFile final : public File, public std::enable_shared_from_this<CompressedFile> {
public:
    CompressedFile(content_buffers::block bytes, std::uint64_t length)
        : bytes_(std::move(bytes)), length_(length)
    {
    }

    unsigned char* data() { return bytes_.data(); }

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
    content_buffers::block bytes_;
    std::uint64_t length_;
};

content_buffers::block take_block(content_buffers& buffers, std::uint32_t size)
{
    content_buffers::block block = buffers.take(size);
    if (!block)
        throw std::runtime_error("Could not allocate memory for decompressed data");
    return block;
}

// Packed streams up to this size are read whole and inflated in one pass by the fast decoder;
// larger ones are fed to the decoder a window at a time, so that no more than one window of them is
// held beside the inflated bytes.
constexpr std::uint32_t whole_stream_limit = 16u << 20;
constexpr std::uint32_t stream_window = 4u << 20;

bool inflate_packed(File& archive_file, std::uint64_t offset, std::uint32_t packed_size,
                    unsigned char* out, std::uint32_t size, entry_storage storage,
                    content_buffers& buffers)
{
    // A stream not wholly inside the file gives no input at all, like an unreadable one.
    if (packed_size <= whole_stream_limit) {
        const content_buffers::block packed = take_block(buffers, packed_size);
        const bool read = archive_file.read(offset, packed_size, packed.data());
        return decode_exactly(storage, read ? packed.data() : nullptr, read ? packed_size : 0, out,
                              size);
    }
    if (!range_inside(offset, packed_size, archive_file.size()))
        return false;
    const content_buffers::block window = take_block(buffers, stream_window);
    content_inflater inflater(storage, out, size);
    for (std::uint32_t at = 0; at < packed_size;) {
        const std::uint32_t length = std::min(stream_window, packed_size - at);
        if (!archive_file.read(offset + at, length, window.data()) ||
            !inflater.feed(window.data(), length))
            break;
        at += length;
    }
    return inflater.complete();
}

// Windows of inflated bytes made ahead of the writer, at most this many.
constexpr std::size_t streamed_window = 1u << 20;
constexpr std::size_t windows_ahead = 4;

// The thread that inflates a streamed entry, and the windows it hands over.
class entry_stream {
public:
    entry_stream(std::shared_ptr<File> file, std::uint64_t offset, std::uint32_t packed_size,
                 std::uint32_t size, entry_storage storage)
        : file_(std::move(file)), offset_(offset), packed_size_(packed_size), size_(size),
          storage_(storage)
    {
        for (std::size_t i = 0; i < windows_ahead; ++i)
            free_.push_back(std::make_unique<unsigned char[]>(streamed_window));
        thread_ = std::thread([this] { produce(); });
    }
    entry_stream(const entry_stream&) = delete;
    entry_stream& operator=(const entry_stream&) = delete;
    ~entry_stream()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Hands every window to `write` in order; true when the stream gave all its bytes.
    bool drain(const std::function<void(const unsigned char*, std::size_t)>& write)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !ready_.empty() || done_; });
            if (ready_.empty())
                return !failed_;
            window next = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            write(next.bytes.get(), next.length);
            lock.lock();
            free_.push_back(std::move(next.bytes));
            changed_.notify_all();
        }
    }

private:
    struct window {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t length;
    };

    void produce()
    {
        bool failed = true;
        try {
            failed = !inflate_windows();
        } catch (const std::bad_alloc&) {
        }
        std::lock_guard lock(mutex_);
        failed_ = failed;
        done_ = true;
        changed_.notify_all();
    }

    // False when the stream ends or breaks early, or its packed bytes cannot be read.
    bool inflate_windows()
    {
        const std::unique_ptr<unsigned char[]> packed(new unsigned char[stream_window]);
        const std::unique_ptr<content_pipe> decoder = make_content_pipe(storage_, size_);
        content_pipe& pipe = *decoder;
        std::uint32_t fed = 0;
        while (!pipe.complete()) {
            std::unique_ptr<unsigned char[]> bytes;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
                if (stopping_)
                    return false;
                bytes = std::move(free_.back());
                free_.pop_back();
            }
            std::size_t filled = 0;
            bool broken = false;
            while (filled < streamed_window && !pipe.complete() && !broken) {
                if (pipe.wants_input()) {
                    const std::uint32_t length = std::min(stream_window, packed_size_ - fed);
                    if (length == 0 || !file_->read(offset_ + fed, length, packed.get())) {
                        broken = true;
                        break;
                    }
                    pipe.give(packed.get(), length);
                    fed += length;
                }
                filled += pipe.take(bytes.get() + filled, streamed_window - filled);
                broken = pipe.failed();
            }
            {
                std::lock_guard lock(mutex_);
                if (filled > 0)
                    ready_.push_back({std::move(bytes), filled});
                else
                    free_.push_back(std::move(bytes));
            }
            changed_.notify_all();
            if (broken)
                return false;
        }
        return true;
    }

    std::shared_ptr<File> file_;
    std::uint64_t offset_;
    std::uint32_t packed_size_;
    std::uint32_t size_;
    entry_storage storage_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<window> ready_;
    std::vector<std::unique_ptr<unsigned char[]>> free_;
    bool done_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: started once everything above exists
};

} // namespace

bool stream_entry_content(const std::shared_ptr<File>& archive_file,
                          std::uint64_t absolute_offset, std::uint32_t packed_size,
                          std::uint32_t size, entry_storage storage,
                          const std::function<void(const unsigned char*, std::size_t)>& write)
{
    if (storage == entry_storage::stored || packed_size <= whole_stream_limit)
        return false;
    // As with one pass: a stream not wholly inside the file gives no input at all.
    bool complete = range_inside(absolute_offset, packed_size, archive_file->size());
    if (complete) {
        entry_stream stream(archive_file, absolute_offset, packed_size, size, storage);
        complete = stream.drain(write);
    }
    if (archive_file->changed_on_disk())
        throw std::runtime_error(archive_changed_message);
    if (!complete)
        throw std::runtime_error("Could not fully decompress data");
    return true;
}

std::shared_ptr<File> open_entry_content(std::shared_ptr<File> archive_file,
                                         std::uint64_t absolute_offset,
                                         std::uint32_t packed_size, std::uint32_t size,
                                         entry_storage storage, content_buffers* buffers)
{
    if (storage == entry_storage::stored)
        return std::make_shared<UncompressedFile>(std::move(archive_file), absolute_offset, size);

    // Without a run's pool, blocks are freed as soon as they are let go.
    content_buffers unpooled(0);
    content_buffers& pool = buffers ? *buffers : unpooled;
    const auto content = std::make_shared<CompressedFile>(take_block(pool, size), size);
    if (size == 0)
        return content;

    const bool inflated = inflate_packed(*archive_file, absolute_offset, packed_size,
                                         content->data(), size, storage, pool);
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
