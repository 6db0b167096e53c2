// The error flag of the stream tells that a write failed, errno at that moment tells why; both
// are taken at the call that failed, before anything else can change errno.
#include "cli/checked_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

bool closed = false;

[[noreturn]] void throw_failure(int error)
{
    throw std::runtime_error(
        output_failure_text(error != 0 ? std::strerror(error) : "the stream reports an error"));
}

} // namespace

std::string output_failure_text(const std::string& reason)
{
    return "Could not write to standard output: " + reason;
}

void print_out(const char* format, ...)
{
    errno = 0;
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vprintf(format, arguments);
    va_end(arguments);
    if (written < 0 || std::ferror(stdout))
        throw_failure(errno);
}

void flush_out()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw_failure(errno);
}

void finish_out()
{
    flush_out();
    closed = true;
    errno = 0;
    if (std::fclose(stdout) != 0)
        throw_failure(errno);
}

void flush_out_quietly()
{
    if (!closed)
        std::fflush(stdout);
}
