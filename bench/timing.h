// Wall-clock and CPU timing, and the medians that every figure reports.
#pragma once

#include <chrono>
#include <vector>

using bench_clock = std::chrono::steady_clock;

double seconds_since(bench_clock::time_point start);

// User plus system time of this process so far. On a shared machine it stays near the work
// done while wall time grows with everyone else's load, so figures give both.
double process_cpu_seconds();

// Wall and CPU seconds of one timed stretch.
struct timed {
    double wall = 0;
    double cpu = 0;
};

class stopwatch {
public:
    stopwatch() : m_wall(bench_clock::now()), m_cpu(process_cpu_seconds()) {}
    timed elapsed() const { return {seconds_since(m_wall), process_cpu_seconds() - m_cpu}; }

private:
    bench_clock::time_point m_wall;
    double m_cpu;
};

// The middle value (the mean of the two middle ones for an even count); 0 for no values.
double median(std::vector<double> values);
// Medians of the wall and the CPU times, each on its own.
timed median(const std::vector<timed>& values);

// Megabytes (10^6 bytes, as cp and dd report) per second.
double megabytes_per_second(double bytes, double seconds);

// The 1-minute load average, printed with the figures so that a busy machine shows.
double load_average();
