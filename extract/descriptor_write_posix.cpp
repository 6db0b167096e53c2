// POSIX write(2).
#include "extract/descriptor_write.h"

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
