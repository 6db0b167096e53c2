// Setting the file-size limit of this process, POSIX only.
#include "file_size_limit.h"

#include <sys/resource.h>

#include <csignal>

namespace extract_test {

// Lowers only the soft RLIMIT_FSIZE and restores it with the saved SIGXFSZ handler on destruction.
file_size_limit::file_size_limit(unsigned long bytes)
{
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
    m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_previous_soft = limit.rlim_cur;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

file_size_limit::~file_size_limit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous_soft;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previous_handler);
}

} // namespace extract_test
