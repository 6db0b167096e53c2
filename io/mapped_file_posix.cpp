// Read-only mapped disk files on POSIX: one mmap view per request, aligned down to 64 KiB.
#include "io/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "io/view_guard.h"

namespace {

// Views start on this boundary whatever the system's page size, so that the distance from the
// view base to the requested byte never exceeds 65535.
constexpr std::uint64_t view_granularity = 65536;

const unsigned char no_bytes[1] = {};

using change_mark = std::shared_ptr<std::atomic<bool>>;

// One mmap view; a fault in it after the file shrank reads zeros and sets the file's mark.
struct mapped_view {
    mapped_view(void* base, std::size_t length, std::uint64_t delta, std::uint32_t wanted,
                change_mark mark)
        : base(base), length(length), mark(std::move(mark)),
          guard(base, length, this->mark.get())
    {
        auto* first = static_cast<const unsigned char*>(base) + delta;
        bytes = {first, first + wanted};
    }
    mapped_view(const mapped_view&) = delete;
    mapped_view& operator=(const mapped_view&) = delete;
    ~mapped_view()
    {
        guard.release(); // before the addresses can be reused by another mapping
        ::munmap(base, length);
    }

    void* base;
    std::size_t length;
    change_mark mark; // views may outlive their file, so they share the mark
    view_guard guard;
    byte_range bytes;
};

struct timespec_pair {
    long long seconds;
    long nanoseconds;
    bool operator==(const timespec_pair&) const = default;
};

timespec_pair modification_time(const struct stat& st)
{
    return {static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

// A descriptor for one operation: the file's own, or one opened for it and closed after.
class descriptor {
public:
    descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
    bool owned_;
};

constexpr int open_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

class PosixFile final : public File {
public:
    // `path` empty: `fd` is held for the file's life. Otherwise `fd` is closed by the caller
    // and every operation opens `path` again.
    PosixFile(int fd, const struct stat& at_open, std::string path)
        : fd_(path.empty() ? fd : -1), path_(std::move(path)),
          identity_{static_cast<std::uint64_t>(at_open.st_dev),
                    static_cast<std::uint64_t>(at_open.st_ino)},
          size_at_open_(static_cast<std::uint64_t>(at_open.st_size)),
          modified_at_open_(modification_time(at_open)),
          changed_(std::make_shared<std::atomic<bool>>(false))
    {
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    shared_bytes map(std::uint64_t offset, std::uint32_t length) override
    {
        // A view past the end of the file maps fine on Linux and faults when touched, so the
        // bounds are ours to check, against the length the file had when it was opened.
        if (!range_inside(offset, length, size_at_open_) || !still_inside(offset, length))
            return {};
        if (length == 0)
            return std::make_shared<byte_range>(byte_range{no_bytes, no_bytes});

        const descriptor fd = borrow();
        if (!fd)
            return {};
        const std::uint64_t delta = offset % view_granularity;
        const std::size_t view_length = static_cast<std::size_t>(length + delta);
        void* view = ::mmap(nullptr, view_length, PROT_READ, MAP_SHARED, fd.get(),
                            static_cast<off_t>(offset - delta));
        if (view == MAP_FAILED)
            return {};

        // Archive tables and entries are read in no particular order; for a mapping this, not
        // the descriptor's advice, governs the read-ahead of page faults.
        ::madvise(view, view_length, MADV_RANDOM);
        std::shared_ptr<mapped_view> owner;
        try {
            owner = std::make_shared<mapped_view>(view, view_length, delta, length, changed_);
        } catch (...) {
            ::munmap(view, view_length);
            throw;
        }
        return shared_bytes(owner, &owner->bytes);
    }

    bool read(std::uint64_t offset, std::uint32_t length, unsigned char* out) override
    {
        if (!range_inside(offset, length, size_at_open_))
            return false;
        const descriptor fd = borrow();
        if (!fd)
            return false;
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd.get(), out + done, length - done,
                                        static_cast<off_t>(offset + done));
            if (got > 0) {
                done += static_cast<std::size_t>(got);
                continue;
            }
            if (got == 0) { // inside the file as opened, so another process truncated it
                changed_->store(true);
                return false;
            }
            if (errno != EINTR)
                return false;
        }
        return true;
    }

    // copy_file_range moves page-cache pages without the map, fault and unmap of a view per
    // chunk, which dominate a stored entry's extraction on machines where unmapping is dear.
    copy_result copy_to(int out, std::uint64_t offset, std::uint32_t length) override
    {
        if (!range_inside(offset, length, size_at_open_) || !still_inside(offset, length))
            return copy_result::source_unavailable;
        const descriptor fd = borrow();
        if (!fd)
            return copy_result::source_unavailable;
        auto from = static_cast<off_t>(offset);
        std::size_t left = length;
        while (left > 0) {
            const ssize_t copied = ::copy_file_range(fd.get(), &from, out, nullptr, left, 0);
            if (copied > 0) {
                left -= static_cast<std::size_t>(copied);
                continue;
            }
            if (copied == 0) { // the file ended early: another process truncated it
                changed_->store(true);
                return copy_result::source_unavailable;
            }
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
        const descriptor fd = borrow();
        if (!fd || ::fstat(fd.get(), &st) != 0)
            throw std::runtime_error("fstat failed");
        return static_cast<std::uint64_t>(st.st_size);
    }

    // A fault in a view sets the mark; a file rewritten without a fault (same length, or only
    // pages not yet touched) shows in its length or modification time.
    bool changed_on_disk() const override
    {
        if (changed_->load(std::memory_order_acquire))
            return true;
        struct stat st{};
        const descriptor fd = borrow();
        if (!fd && !changed_->load()) // no descriptor to look with: nothing seen either way
            return false;
        if (fd && ::fstat(fd.get(), &st) == 0 &&
            static_cast<std::uint64_t>(st.st_size) == size_at_open_ &&
            modification_time(st) == modified_at_open_)
            return false;
        changed_->store(true);
        return true;
    }

    std::optional<file_identity> identity() const override { return identity_; }

private:
    // Another process may have truncated the file since it was opened; touching a mapped page
    // past the new end would fault, so such a range is refused like any other outside one.
    bool still_inside(std::uint64_t offset, std::uint64_t length) const
    {
        struct stat st{};
        const descriptor fd = borrow();
        if (!fd || ::fstat(fd.get(), &st) != 0)
            return false;
        if (range_inside(offset, length, static_cast<std::uint64_t>(st.st_size)))
            return true;
        changed_->store(true); // inside the file as opened, so it shrank since
        return false;
    }

    // The held descriptor, or one opened for this operation from the path. A path that now
    // names another file (the archive was replaced) marks the file changed.
    descriptor borrow() const
    {
        if (fd_ >= 0)
            return {fd_, false};
        const int fd = ::open(path_.c_str(), open_flags);
        if (fd < 0) {
            if (errno == ENOENT)
                changed_->store(true);
            return {-1, false};
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != identity_.device ||
            static_cast<std::uint64_t>(st.st_ino) != identity_.inode) {
            ::close(fd);
            changed_->store(true);
            return {-1, false};
        }
        return {fd, true};
    }

    int fd_;
    std::string path_;
    file_identity identity_;
    std::uint64_t size_at_open_;
    timespec_pair modified_at_open_;
    change_mark changed_;
};

} // namespace

std::shared_ptr<File> open_mapped_file(const char* native_path, std::string& reason,
                                       descriptor_use use)
{
    const auto failed = [&](std::string why) -> std::shared_ptr<File> {
        reason = std::move(why);
        return {};
    };
    // A named pipe would block the open and a device node may act on being opened, so the type
    // is looked at first. Should the path change in between, the flags keep the open from
    // blocking or taking a terminal, and the second look refuses it.
    struct stat st{};
    if (::stat(native_path, &st) != 0)
        return failed(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return failed("not a regular file");
    const int fd = ::open(native_path, open_flags);
    if (fd < 0)
        return failed(std::strerror(errno));
    const char* wrong = nullptr;
    if (::fstat(fd, &st) != 0)
        wrong = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        wrong = "not a regular file";
    else if (st.st_size <= 0)
        wrong = "the file is empty";
    if (wrong || use == descriptor_use::on_demand) {
        const descriptor closed_here(fd, true);
        return wrong ? failed(wrong) : std::make_shared<PosixFile>(-1, st, native_path);
    }
    try {
        return std::make_shared<PosixFile>(fd, st, std::string());
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::shared_ptr<File> open_mapped_file(const char* native_path)
{
    std::string ignored;
    return open_mapped_file(native_path, ignored);
}
