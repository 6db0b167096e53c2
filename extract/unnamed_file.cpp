// O_TMPFILE files, written chunk by chunk from a content's mapped bytes.
#include "extract/unnamed_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "extract/descriptor_write.h"
#include "extract/output_directory.h"
#include "extract/write_entry.h"

// Each write_in overload obtains a descriptor and passes it to written(), which copies the content
// in chunks and returns the object owning it. A negative descriptor means empty, which is also
// what a failed map or write yields. The destructor closes whatever release() or a move has not
// taken away.
unnamed_file::unnamed_file(unnamed_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_)
{
}

unnamed_file& unnamed_file::operator=(unnamed_file&& other) noexcept
{
    // Without this test, self-assignment would close the descriptor and keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

unnamed_file::~unnamed_file()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int unnamed_file::release() { return std::exchange(fd_, -1); }

unnamed_file unnamed_file::write_in(const std::string& directory, File& content)
{
    return write_in(directory.empty() ? std::string(".") : directory, std::string(), content);
}

unnamed_file unnamed_file::write_in(const std::string& root, const std::string& below,
                                    File& content)
{
    return written(output_directory::create_unnamed_below(root, below), content);
}

unnamed_file unnamed_file::write_in(const output_directory& directory, File& content)
{
    return written(directory ? directory.create_unnamed() : -1, content);
}

unnamed_file unnamed_file::written(int fd, File& content)
{
    if (fd < 0)
        return {};
    // Owning fd from here on makes every early return below close it.
    unnamed_file file(fd, content.size());
    for (std::uint64_t offset = 0; offset < file.size_;) {
        // The minimum is taken in 64 bits before narrowing; 2621440 bytes go as 1048576, 1048576
        // and 524288.
        const auto length = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(file.size_ - offset, extract_chunk_size));
        const shared_bytes chunk = content.map(offset, length);
        if (!chunk || chunk->length() != length)
            return {};
        for (const unsigned char* at = chunk->begin; at != chunk->end;) {
            const std::ptrdiff_t written =
                write_some(fd, at, static_cast<std::size_t>(chunk->end - at));
            if (written < 0 && errno == EINTR)
                continue;
            // Zero counts as failure too, since retrying without progress could loop forever.
            if (written <= 0)
                return {};
            at += written;
        }
        offset += length;
    }
    return file;
}
