#include "parallel/job_count.h"

#include <sched.h>

#include <thread>

unsigned default_job_count()
{
    // The affinity mask, not the machine's core count: a process pinned to two cores of a big
    // machine must not start a thread per core.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
