#include "parallel/job_count.h"

#include <windows.h>

#include <bit>
#include <thread>

unsigned default_job_count()
{
    // The process's affinity mask covers its processor group, at most 64 cores: enough to say
    // how many threads pay off.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
