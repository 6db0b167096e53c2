// Wall-clock and CPU timing, medians and the machine's load.
#include "timing.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>

// Turns steady-clock and process CPU readings into seconds, and reduces repeated timings to
// medians and rates.
double seconds_since(bench_clock::time_point start)
{
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

double process_cpu_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Four sorted values give middle 2, so the even case averages indexes 1 and 2; five values
    // give index 2 itself.
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

timed median(const std::vector<timed>& values)
{
    std::vector<double> wall, cpu;
    for (const timed& t : values) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {median(wall), median(cpu)};
}

double megabytes_per_second(double bytes, double seconds)
{
    // A duration of zero yields 0 instead of a division by zero; 2e9 bytes in 4 s give 500.
    return seconds > 0 ? bytes / 1e6 / seconds : 0;
}

double load_average()
{
    double load[1] = {};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}
