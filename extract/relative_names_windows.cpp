// NtCreateFile with a root directory handle is the system's openat; a rename is given its new
// name relative to a directory handle the same way.
#include "extract/relative_names.h"

#include "io/windows_path.h"

#include <fcntl.h>
#include <io.h>
#include <winternl.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The few NTSTATUS values told apart, as numbers: <ntstatus.h> clashes with <windows.h>.
int errno_of(NTSTATUS status)
{
    switch (static_cast<unsigned long>(status)) {
    case 0xC0000035: // name collision
        return EEXIST;
    case 0xC0000034: // name not found
    case 0xC000003A: // path not found
    case 0xC0000056: // delete pending
        return ENOENT;
    case 0xC0000022: // access denied
        return EACCES;
    case 0xC0000043: // sharing violation
        return EBUSY;
    case 0xC0000103: // not a directory
        return ENOTDIR;
    case 0xC00000BA: // file is a directory
        return EISDIR;
    case 0xC000007F: // disk full
        return ENOSPC;
    case 0xC0000033: // name invalid
        return EINVAL;
    default:
        return EIO;
    }
}

// One name: a separator would let the system walk (and follow links) on its own, a ':' names a
// stream of another file.
bool single_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

// The name as UTF-16 that fits a counted system string.
bool name_text(const std::string& name, std::wstring& wide)
{
    if (!single_name(name) || !wide_from_utf8(name, wide) || wide.size() > 32767) {
        errno = EINVAL;
        return false;
    }
    return true;
}

} // namespace

HANDLE open_relative(HANDLE directory, const std::string& name, ACCESS_MASK access,
                     ULONG disposition, ULONG options, ULONG attributes, ULONG share)
{
    std::wstring wide;
    if (!name_text(name, wide))
        return INVALID_HANDLE_VALUE;
    const auto bytes = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    UNICODE_STRING text{bytes, bytes, wide.data()};
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, directory, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = ::NtCreateFile(&handle, access, &object, &io, nullptr, attributes,
                                           share, disposition, options, nullptr, 0);
    if (status < 0) {
        errno = errno_of(status);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool rename_relative(HANDLE file, HANDLE directory, const std::string& name, bool replace)
{
    std::wstring wide;
    if (!name_text(name, wide))
        return false;
    const std::size_t bytes = wide.size() * sizeof(wchar_t);
    // Aligned for the structure; the name runs on past its one declared character.
    std::vector<std::max_align_t> buffer(
        (offsetof(FILE_RENAME_INFORMATION, FileName) + bytes + sizeof(std::max_align_t)) /
        sizeof(std::max_align_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = directory;
    info->FileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(info->FileName, wide.data(), bytes);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size() * sizeof buffer[0]),
                               FileRenameInformation);
    if (status < 0) {
        errno = errno_of(status);
        return false;
    }
    return true;
}

bool set_delete_on_close(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = remove;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

bool remove_relative(HANDLE directory, const std::string& name)
{
    const HANDLE file =
        open_relative(directory, name, DELETE | SYNCHRONIZE, FILE_OPEN,
                      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE |
                          FILE_SYNCHRONOUS_IO_NONALERT);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

HANDLE handle_of(int fd)
{
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int descriptor_of(HANDLE handle, int flags)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(handle);
    return fd;
}
