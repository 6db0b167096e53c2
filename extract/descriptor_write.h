// One write call on an open descriptor, in the width the platform's call takes, and closing one.
#pragma once

#include <cstddef>

// Writes from `bytes` up to `length` bytes to `fd`: how many it wrote, or -1 with errno set
// (EINTR: nothing written, try again). Never text-mode: bytes go out unchanged.
std::ptrdiff_t write_some(int fd, const unsigned char* bytes, std::size_t length);

// Closes `fd`, which this process opened.
void close_descriptor(int fd);
