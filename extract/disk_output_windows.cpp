// Directory tests and creation with the system's wide calls on absolute "\\?\" paths, so that
// names of any script and paths beyond 260 characters work.
#include "extract/disk_output.h"

#include <windows.h>

#include <stdexcept>

#include "extract/relative_names.h"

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
    if (!wide.empty() && ::CreateDirectoryW(wide.c_str(), nullptr))
        return;
    // A directory listed twice under one parent, or a path given with a doubled separator,
    // names a directory that is already there: that is what was asked for.
    if (!wide.empty() && ::GetLastError() == ERROR_ALREADY_EXISTS && directory_exists(path))
        return;
    throw std::runtime_error("Could not create directory " + path);
}

bool remove_empty_directory(const std::string& path)
{
    // The system removes a directory only when nothing is in it.
    const std::wstring wide = windows_path(path);
    return !wide.empty() && ::RemoveDirectoryW(wide.c_str());
}
