// What this process has staged on disk, removed when it is told to end (an interrupt from the
// terminal, a termination request, a hang-up), and a write past the file-size limit turned into
// a failing write. The platform's signal handling lives behind this header alone.
#pragma once

#include <mutex>
#include <string>

// One temporary name on disk: `name` in the open directory `directory`.
struct staged_entry {
    int directory = -1;
    std::string name;
    staged_entry* previous = nullptr;
    staged_entry* next = nullptr;
};

// Held while a temporary name is created, renamed away or removed, and while the list changes:
// the cleanup holds it from its start to the process's end, so that it sees every temporary that
// exists and none is made after it ran.
class staging_lock {
public:
    staging_lock();
    // Notes `entry` (which must stay where it is until forgotten) as existing on disk.
    void note(staged_entry& entry);
    void forget(staged_entry& entry);

private:
    std::unique_lock<std::mutex> lock_;
};

// The folder (with everything in it) removed at such an end as well; an empty path for none.
void remove_folder_at_signal(const std::string& path);

// Installs the handling, once per process: on SIGINT, SIGTERM and SIGHUP (those not ignored when
// the process started) every noted temporary and the folder are removed, and the process then
// ends by that signal, as it would have without the handling (a shell reports 128 + its number).
// SIGXFSZ no longer ends the process: the write that passes the limit fails, with its message.
// Programs started from this one get the usual handling.
void install_signal_cleanup();
