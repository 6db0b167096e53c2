// A temporary directory on disk for synthetic archives and extraction output, removed at the end.
#pragma once

#include <string>

class scratch_dir {
public:
    // Under $TARNWICK_BENCH_DIR, or /var/tmp: a disk, not a tmpfs, so that writes are real writes.
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Removes a run's output and flushes everything written so far to disk, so that the next run
// starts with no writeback of the previous one competing with it.
void drop_output(const std::string& path);

// Total size in bytes of the regular files below `path`.
unsigned long long tree_bytes(const std::string& path);
