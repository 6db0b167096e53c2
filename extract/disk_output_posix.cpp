// Directory tests and creation with POSIX calls, so that the run needs no window library.
#include "extract/disk_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

bool directory_exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void make_directory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return;
    // A directory listed twice under one parent, or a path given with a doubled separator,
    // names a directory that is already there: that is what was asked for.
    const int error = errno;
    if (error == EEXIST && directory_exists(path))
        return;
    throw std::runtime_error(directory_failure_text(path, error));
}

bool remove_empty_directory(const std::string& path)
{
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}
