// WriteFile on the handle behind a C runtime descriptor: the runtime's _write would turn '\n'
// into "\r\n" on a descriptor left in text mode (standard output is, by default).
#include "extract/descriptor_write.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

std::ptrdiff_t write_some(int fd, const unsigned char* bytes, std::size_t length)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // A bounded count per call: the loops around this write the rest.
    const auto count = static_cast<DWORD>(std::min<std::size_t>(length, std::size_t{1} << 30));
    DWORD written = 0;
    if (::WriteFile(handle, bytes, count, &written, nullptr))
        return static_cast<std::ptrdiff_t>(written);
    switch (::GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        errno = EPIPE;
        break;
    default:
        errno = EIO;
    }
    return -1;
}

void close_descriptor(int fd)
{
    ::_close(fd);
}

bool set_modification_time(int fd, std::uint32_t seconds)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // File times count 100-nanosecond steps from 1601-01-01 UTC.
    constexpr std::uint64_t from_1601 = 11644473600ull;
    const std::uint64_t ticks = (std::uint64_t{seconds} + from_1601) * 10000000ull;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ::SetFileTime(handle, nullptr, nullptr, &written) != 0;
}
