// Running another program (cp, or this benchmark in a child role) and measuring it from outside.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct child_result {
    double seconds = 0;     // from just before the start to the end of the wait
    double cpu_seconds = 0; // the child's user plus system time
    std::string output;     // what it wrote to its standard output
};

// Throws std::runtime_error when the program cannot be started or does not exit with status 0.
child_result run_child(const std::vector<std::string>& argv);

// Waits for every process of `children`; true when each exited with status 0.
bool wait_for_all(const std::vector<pid_t>& children);

// The path of the running executable, for starting it again in a child role.
std::string own_executable();

// This process's peak resident memory (VmHWM) in KiB. Read by a child role just before it
// exits: unlike ru_maxrss, it starts afresh at exec and does not carry the parent's size.
long own_peak_rss_kib();
