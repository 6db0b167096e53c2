// POSIX write(2).
#include "extract/descriptor_write.h"

#include <sys/stat.h>
#include <unistd.h>

// Thin pass-through to the system calls: short counts and EINTR reach the caller.
std::ptrdiff_t write_some(int fd, const unsigned char* bytes, std::size_t length)
{
    return ::write(fd, bytes, length);
}

void close_descriptor(int fd)
{
    ::close(fd);
}

bool set_modification_time(int fd, std::uint32_t seconds)
{
    // Read now; modified when the archive says.
    const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(seconds), 0}};
    return ::futimens(fd, times) == 0;
}
