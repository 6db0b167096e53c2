// Directory tests and creation with the system's wide calls on absolute "\\?\" paths, so that
// names of any script and paths beyond 260 characters work.
#include "extract/disk_output.h"

#include <windows.h>

#include <cerrno>
#include <stdexcept>

#include "extract/relative_names.h"

namespace {

// The C library's number for the reasons a directory cannot be made, so that the message names
// them as on Linux; 0 (no reason given) for the rest.
int reason_of(DWORD error)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    default:
        return 0;
    }
}

} // namespace

bool directory_exists(const std::string& path)
{
    const std::wstring wide = windows_path(path);
    if (wide.empty())
        return false;
    // Opened rather than asked for its attributes: a link is followed to what it names.
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool directory = ::GetFileInformationByHandle(handle, &info) &&
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    ::CloseHandle(handle);
    return directory;
}

void make_directory(const std::string& path)
{
    const std::wstring wide = windows_path(path);
    if (wide.empty())
        throw std::runtime_error(directory_failure_text(path, EINVAL));
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return;
    const DWORD error = ::GetLastError();
    // A directory listed twice under one parent, or a path given with a doubled separator,
    // names a directory that is already there: that is what was asked for.
    if (error == ERROR_ALREADY_EXISTS && directory_exists(path))
        return;
    throw std::runtime_error(directory_failure_text(path, reason_of(error)));
}

bool remove_empty_directory(const std::string& path)
{
    // The system removes a directory only when nothing is in it.
    const std::wstring wide = windows_path(path);
    return !wide.empty() && ::RemoveDirectoryW(wide.c_str());
}
