// Read-only mapped disk files on POSIX: one mmap view per request, aligned down to 64 KiB.
#include "io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Views start on this boundary whatever the system's page size, so that the distance from the
// view base to the requested byte never exceeds 65535.
constexpr std::uint64_t view_granularity = 65536;

const unsigned char no_bytes[1] = {};

class PosixFile final : public File {
public:
    PosixFile(int fd, std::uint64_t size_at_open) : fd_(fd), size_at_open_(size_at_open) {}
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override { ::close(fd_); }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        // A view past the end of the file maps fine on Linux and faults when touched, so the
        // bounds are ours to check, against the length the file had when it was opened.
        if (!range_inside(offset, length, size_at_open_) || !still_inside(offset, length))
            return {};
        if (length == 0)
            return std::make_shared<byte_range>(byte_range{no_bytes, no_bytes});

        const std::uint64_t delta = offset % view_granularity;
        const std::size_t view_length = static_cast<std::size_t>(length + delta);
        void* view = ::mmap(nullptr, view_length, PROT_READ, MAP_SHARED, fd_,
                            static_cast<off_t>(offset - delta));
        if (view == MAP_FAILED)
            return {};

        auto* base = static_cast<const unsigned char*>(view);
        byte_range* bytes = nullptr;
        try {
            bytes = new byte_range{base + delta, base + delta + length};
        } catch (...) {
            ::munmap(view, view_length);
            throw;
        }
        // Should the control block fail to allocate, shared_ptr runs the deleter itself.
        return shared_bytes(bytes, [view, view_length](byte_range* r) {
            ::munmap(view, view_length);
            delete r;
        });
    }

    // copy_file_range moves page-cache pages without the map, fault and unmap of a view per
    // chunk, which dominate a stored entry's extraction on machines where unmapping is dear.
    copy_result copy_to(int out, std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, size_at_open_) || !still_inside(offset, length))
            return copy_result::source_unavailable;
        auto from = static_cast<off_t>(offset);
        std::size_t left = length;
        while (left > 0) {
            const ssize_t copied = ::copy_file_range(fd_, &from, out, nullptr, left, 0);
            if (copied > 0) {
                left -= static_cast<std::size_t>(copied);
                continue;
            }
            if (copied == 0) // the file ended early: another process truncated it
                return copy_result::source_unavailable;
            if (errno == EINTR)
                continue;
            // Kernels, file systems or targets (pipes, devices) that cannot copy this way.
            const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                     errno == EOPNOTSUPP || errno == EBADF;
            if (unsupported && left == length)
                return copy_result::not_supported;
            return copy_result::write_failed;
        }
        return copy_result::copied;
    }

    std::uint64_t size() override
    {
        struct stat st{};
        if (::fstat(fd_, &st) != 0)
            throw std::runtime_error("fstat failed");
        return static_cast<std::uint64_t>(st.st_size);
    }

private:
    // Another process may have truncated the file since it was opened; touching a mapped page
    // past the new end would fault, so such a range is refused like any other outside one.
    bool still_inside(std::uint64_t offset, std::uint64_t length) const
    {
        struct stat st{};
        return ::fstat(fd_, &st) == 0 &&
               range_inside(offset, length, static_cast<std::uint64_t>(st.st_size));
    }

    int fd_;
    std::uint64_t size_at_open_;
};

} // namespace

std::shared_ptr<File> open_mapped_file(const char* native_path)
{
    const int fd = ::open(native_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};

    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return {};
    }
    // Archive tables and entries are read in no particular order.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

    try {
        return std::make_shared<PosixFile>(fd, static_cast<std::uint64_t>(st.st_size));
    } catch (...) {
        ::close(fd);
        throw;
    }
}
