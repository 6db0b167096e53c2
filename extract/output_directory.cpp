// What an open output directory does the same way on every platform.
#include "extract/output_directory.h"

#include <utility>

#include "extract/descriptor_write.h"

output_directory::output_directory(output_directory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

output_directory& output_directory::operator=(output_directory&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close_descriptor(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

output_directory::~output_directory()
{
    if (fd_ >= 0)
        close_descriptor(fd_);
}
