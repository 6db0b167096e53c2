// Linux: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, a walk of
// O_NOFOLLOW opens, one name at a time, where it does not.
#include "extract/output_directory.h"
#include "extract/disk_output.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

constexpr int directory_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::atomic<bool> without_openat2{false};

int openat2_beneath(int directory, const std::string& relative, int flags, mode_t mode)
{
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = mode;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    int fd;
    do
        fd = static_cast<int>(::syscall(SYS_openat2, directory, relative.c_str(), &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The same one name at a time: an open with O_NOFOLLOW still follows links before its last name.
int walk_beneath(int directory, const std::string& relative, int flags, mode_t mode)
{
    int at = directory;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = relative.find('/', start);
        const bool last = cut == std::string::npos;
        const std::string name = relative.substr(start, last ? std::string::npos : cut - start);
        int fd = -1;
        if (name.empty() || name == "." || name == "..")
            errno = EXDEV;
        else
            fd = ::openat(at, name.c_str(), (last ? flags : directory_flags) | O_NOFOLLOW, mode);
        const int error = errno;
        if (at != directory)
            ::close(at);
        errno = error;
        if (fd < 0 || last)
            return fd;
        at = fd;
        start = cut + 1;
    }
}

// Opens `relative` below `directory` without following any link; -1 with errno set otherwise.
int open_beneath(int directory, const std::string& relative, int flags, mode_t mode = 0)
{
    if (!without_openat2.load(std::memory_order_relaxed)) {
        const int fd = openat2_beneath(directory, relative, flags, mode);
        // Kernels before 5.6 lack the call; some sandboxes refuse it; a rename elsewhere on the
        // file system may make it give up. The walk answers for all of them.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != EAGAIN))
            return fd;
        if (errno != EAGAIN)
            without_openat2.store(true, std::memory_order_relaxed);
    }
    return walk_beneath(directory, relative, flags, mode);
}

// The names of `relative` up to the first that is a symbolic link, or nothing when none is.
std::optional<std::string> first_link(int directory, const std::string& relative)
{
    int at = directory;
    std::optional<std::string> link;
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t cut = relative.find('/', start);
        if (cut == std::string::npos)
            cut = relative.size();
        const std::string name = relative.substr(start, cut - start);
        struct stat st {};
        if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            link = relative.substr(0, cut);
            break;
        }
        const int next = ::openat(at, name.c_str(), directory_flags | O_NOFOLLOW);
        if (at != directory)
            ::close(at);
        at = next;
        if (at < 0)
            break;
        start = cut + 1;
    }
    if (at >= 0 && at != directory)
        ::close(at);
    return link;
}

} // namespace

output_directory output_directory::open(const std::string& path)
{
    std::string shown = path;
    if (!shown.empty() && shown.back() != '/')
        shown.push_back('/');
    const int fd = path.empty() ? -1 : ::open(path.c_str(), directory_flags);
    return fd < 0 ? output_directory() : output_directory(fd, std::move(shown));
}

output_directory output_directory::make_below(const std::string& relative) const
{
    const std::string shown = path_ + relative + '/';
    int made_error = 0; // why mkdirat failed, which says more than the open after it
    const auto fail = [&]() -> output_directory {
        const int error = made_error != 0 ? made_error : errno;
        if (const std::optional<std::string> link = first_link(fd_, relative))
            throw std::runtime_error("Could not write below " + path_ + *link +
                                     ": it is a symbolic link");
        throw std::runtime_error(directory_failure_text(shown, error));
    };
    const std::size_t cut = relative.rfind('/');
    const std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    int parent = fd_;
    if (cut != std::string::npos) {
        parent = open_beneath(fd_, relative.substr(0, cut), directory_flags);
        if (parent < 0)
            return fail();
    }
    if (name.empty() || name == "." || name == "..") {
        if (parent != fd_)
            ::close(parent);
        made_error = EINVAL;
        return fail();
    }
    // An existing name, a link among them, is never replaced or entered: the open says what it is.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        made_error = errno;
    const int fd = ::openat(parent, name.c_str(), directory_flags | O_NOFOLLOW);
    if (parent != fd_)
        ::close(parent);
    if (fd < 0)
        return fail();
    return output_directory(fd, shown);
}

entry_status output_directory::status(const std::string& name, bool follow) const
{
    struct stat st {};
    if (::fstatat(fd_, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    entry_status status;
    status.identity =
        file_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    status.kind = S_ISREG(st.st_mode)   ? entry_kind::regular
                  : S_ISDIR(st.st_mode) ? entry_kind::directory
                  : S_ISLNK(st.st_mode) ? entry_kind::symbolic_link
                                        : entry_kind::other;
    return status;
}

int output_directory::create_file(const std::string& name) const
{
    return ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int output_directory::create_unnamed() const
{
    // The mode staged files get, so that a linked file looks like one written in place.
    return ::openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool output_directory::link_unnamed(int fd, const std::string& name) const
{
    // Linking by the descriptor itself (AT_EMPTY_PATH) needs a privilege; its /proc name does not.
    char source[48];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, source, fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool output_directory::rename(const std::string& from, const std::string& to) const
{
    return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

void output_directory::remove(const std::string& name) const noexcept
{
    ::unlinkat(fd_, name.c_str(), 0);
}

void output_directory::resolve_one_at_a_time(bool walk)
{
    without_openat2.store(walk, std::memory_order_relaxed);
}

output_directory output_directory::open_below(const std::string& root, const std::string& relative)
{
    output_directory top = open(root);
    if (!top)
        return {};
    std::string below = relative;
    if (!below.empty() && below.back() == '/')
        below.pop_back();
    if (below.empty())
        return top;
    const int fd = open_beneath(top.fd_, below, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return output_directory(fd, top.path_ + below + "/");
}

int output_directory::create_unnamed_below(const std::string& root, const std::string& relative)
{
    const output_directory top = open(root);
    if (!top)
        return -1;
    std::string below = relative;
    if (!below.empty() && below.back() == '/')
        below.pop_back();
    if (below.empty())
        return top.create_unnamed();
    return open_beneath(top.fd_, below, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}
