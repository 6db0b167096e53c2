#include "io/descriptor_limit.h"

#include <sys/resource.h>

void raise_descriptor_limit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    // An unlimited hard limit is refused as a soft one: the system's own ceiling holds then.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        limit.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
