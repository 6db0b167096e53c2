// Windows: every name below the destination opened relative to its directory's handle, one at a
// time, with reparse points (junctions, symbolic links) opened as themselves and refused. The
// descriptors are C runtime descriptors over the system's handles, binary. Without unnamed files
// on the system, an "unnamed" file is a hidden temporary name marked for deletion on close,
// unmarked and renamed when it gets its name.
#include "extract/output_directory.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <winternl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "extract/native_path.h"
#include "extract/relative_names.h"

namespace {

constexpr ACCESS_MASK directory_access =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG directory_options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT |
                                    FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT;
constexpr ACCESS_MASK file_access = FILE_GENERIC_WRITE | DELETE;
constexpr ULONG file_options =
    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
// Hidden until renamed into place, and kept in the cache rather than hurried to the disk.
constexpr ULONG temporary_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

bool is_link(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The directory `name` in `at`, opened or (FILE_OPEN_IF) made; never a reparse point, which
// fails with ELOOP as O_NOFOLLOW does.
HANDLE open_directory_in(HANDLE at, const std::string& name, ULONG disposition)
{
    const HANDLE handle = open_relative(at, name, directory_access, disposition, directory_options);
    if (handle == INVALID_HANDLE_VALUE)
        return handle;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) && !is_link(info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return handle;
    ::CloseHandle(handle);
    errno = ELOOP;
    return INVALID_HANDLE_VALUE;
}

// `relative` (names joined with '/') below `directory`, one name at a time.
HANDLE open_beneath(HANDLE directory, const std::string& relative)
{
    HANDLE at = directory;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = relative.find('/', start);
        const bool last = cut == std::string::npos;
        const HANDLE next = open_directory_in(
            at, relative.substr(start, last ? std::string::npos : cut - start), FILE_OPEN);
        const int error = errno;
        if (at != directory)
            ::CloseHandle(at);
        errno = error;
        if (next == INVALID_HANDLE_VALUE || last)
            return next;
        at = next;
        start = cut + 1;
    }
}

// The names of `relative` up to the first that is a reparse point, or nothing when none is.
std::optional<std::string> first_link(HANDLE directory, const std::string& relative)
{
    HANDLE at = directory;
    std::optional<std::string> link;
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t cut = relative.find('/', start);
        if (cut == std::string::npos)
            cut = relative.size();
        const std::string name = relative.substr(start, cut - start);
        const HANDLE itself =
            open_relative(at, name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_OPEN,
                          FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool linked = itself != INVALID_HANDLE_VALUE &&
                            ::GetFileInformationByHandle(itself, &info) && is_link(info);
        if (itself != INVALID_HANDLE_VALUE)
            ::CloseHandle(itself);
        if (linked) {
            link = relative.substr(0, cut);
            break;
        }
        const HANDLE next = open_directory_in(at, name, FILE_OPEN);
        if (at != directory)
            ::CloseHandle(at);
        at = next;
        if (at == INVALID_HANDLE_VALUE)
            break;
        start = cut + 1;
    }
    if (at != INVALID_HANDLE_VALUE && at != directory)
        ::CloseHandle(at);
    return link;
}

std::string unnamed_name()
{
    static std::atomic<unsigned> counter{0};
    char name[48];
    std::snprintf(name, sizeof name, ".%d.%u.unnamed", ::_getpid(),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return name;
}

// Leaves the attributes of a temporary behind: the file now is what it was written to be.
bool clear_temporary_attributes(HANDLE file)
{
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info))
        return false;
    if ((info.FileAttributes & temporary_attributes) == 0)
        return true;
    info.FileAttributes &= ~temporary_attributes;
    if (info.FileAttributes == 0)
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times of zero leave the times as they are.
    info.CreationTime.QuadPart = info.LastAccessTime.QuadPart = 0;
    info.LastWriteTime.QuadPart = info.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

} // namespace

output_directory output_directory::open(const std::string& path)
{
    std::string shown = path;
    if (!shown.empty() && !is_path_separator(shown.back()))
        shown.push_back('/');
    const std::wstring wide = windows_path(path);
    if (wide.empty())
        return {};
    // Links on the way are the user's choice: followed.
    const HANDLE handle = ::CreateFileW(wide.c_str(), directory_access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        return {};
    }
    const int fd = descriptor_of(handle, _O_RDONLY);
    return fd < 0 ? output_directory() : output_directory(fd, std::move(shown));
}

output_directory output_directory::make_below(const std::string& relative) const
{
    const std::string shown = path_ + relative + '/';
    const HANDLE self = handle_of(fd_);
    const auto fail = [&]() -> output_directory {
        if (const std::optional<std::string> link = first_link(self, relative))
            throw std::runtime_error("Could not write below " + path_ + *link +
                                     ": it is a symbolic link");
        throw std::runtime_error("Could not create directory " + shown);
    };
    const std::size_t cut = relative.rfind('/');
    const std::string name = cut == std::string::npos ? relative : relative.substr(cut + 1);
    HANDLE parent = self;
    if (cut != std::string::npos) {
        parent = open_beneath(self, relative.substr(0, cut));
        if (parent == INVALID_HANDLE_VALUE)
            return fail();
    }
    // An existing name, a link among them, is never replaced or entered: the open says what it is.
    const HANDLE made = open_directory_in(parent, name, FILE_OPEN_IF);
    if (parent != self)
        ::CloseHandle(parent);
    if (made == INVALID_HANDLE_VALUE)
        return fail();
    const int fd = descriptor_of(made, _O_RDONLY);
    if (fd < 0)
        return fail();
    return output_directory(fd, shown);
}

entry_status output_directory::status(const std::string& name, bool follow) const
{
    const HANDLE file = open_relative(handle_of(fd_), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_OPEN,
                                      FILE_SYNCHRONOUS_IO_NONALERT |
                                          (follow ? 0 : FILE_OPEN_REPARSE_POINT));
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (!known)
        return {};
    entry_status status;
    // Inode numbers are 0 here: the volume and the file's index on it say which file it is.
    status.identity =
        file_identity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    const DWORD attributes = info.dwFileAttributes;
    status.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !follow ? entry_kind::symbolic_link
                  : (attributes & FILE_ATTRIBUTE_DIRECTORY)             ? entry_kind::directory
                  : (attributes & FILE_ATTRIBUTE_DEVICE)                ? entry_kind::other
                                                                        : entry_kind::regular;
    return status;
}

int output_directory::create_file(const std::string& name) const
{
    const HANDLE file = open_relative(handle_of(fd_), name, file_access, FILE_CREATE, file_options,
                                      temporary_attributes, FILE_SHARE_READ | FILE_SHARE_DELETE);
    return file == INVALID_HANDLE_VALUE ? -1 : descriptor_of(file, _O_WRONLY);
}

int output_directory::create_unnamed() const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const HANDLE file =
            open_relative(handle_of(fd_), unnamed_name(), file_access, FILE_CREATE, file_options,
                          temporary_attributes, FILE_SHARE_READ | FILE_SHARE_DELETE);
        if (file == INVALID_HANDLE_VALUE) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Gone when closed without a name, however the process ends.
        if (!set_delete_on_close(file, true)) {
            ::CloseHandle(file);
            errno = EIO;
            return -1;
        }
        return descriptor_of(file, _O_WRONLY);
    }
    return -1;
}

bool output_directory::link_unnamed(int fd, const std::string& name) const
{
    const HANDLE file = handle_of(fd);
    if (!set_delete_on_close(file, false)) {
        errno = EIO;
        return false;
    }
    if (clear_temporary_attributes(file) && rename_relative(file, handle_of(fd_), name, false))
        return true;
    const int error = errno;
    set_delete_on_close(file, true);
    errno = error;
    return false;
}

bool output_directory::rename(const std::string& from, const std::string& to) const
{
    const HANDLE file = open_relative(handle_of(fd_), from,
                                      DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                                          SYNCHRONIZE,
                                      FILE_OPEN, file_options);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool done =
        clear_temporary_attributes(file) && rename_relative(file, handle_of(fd_), to, true);
    const int error = errno;
    ::CloseHandle(file);
    errno = error;
    return done;
}

void output_directory::remove(const std::string& name) const noexcept
{
    remove_relative(handle_of(fd_), name);
}

// Names are always resolved one at a time here.
void output_directory::resolve_one_at_a_time(bool) {}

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
    const HANDLE handle = open_beneath(handle_of(top.fd_), below);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const int fd = descriptor_of(handle, _O_RDONLY);
    if (fd < 0)
        return {};
    return output_directory(fd, top.path_ + below + "/");
}

int output_directory::create_unnamed_below(const std::string& root, const std::string& relative)
{
    const output_directory directory = open_below(root, relative);
    return directory ? directory.create_unnamed() : -1;
}
