// One write call on an open descriptor, in the width the platform's call takes, and closing one.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes from `bytes` up to `length` bytes to `fd`: how many it wrote, or -1 with errno set
// (EINTR: nothing written, try again). Never text-mode: bytes go out unchanged.
std::ptrdiff_t write_some(int fd, const unsigned char* bytes, std::size_t length);

// Closes `fd`, which this process opened.
void close_descriptor(int fd);

// Gives the file open as `fd` the modification time `seconds` after 1970-01-01 UTC; false when
// the system refuses.
bool set_modification_time(int fd, std::uint32_t seconds);
