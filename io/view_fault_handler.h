// Between the guarded views' registry and the platform's handler of faults in mapped views.
#pragma once

#include <atomic>
#include <cstdint>

struct guarded_view {
    std::atomic<bool>* mark = nullptr; // null: no guarded view holds the address
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The guarded view holding `address`. Takes no lock and allocates nothing, so a signal or
// exception handler on any thread may call it.
guarded_view guarded_view_at(std::uintptr_t address);

// Installs the process-wide handler; called once, before the first view is guarded.
void install_view_fault_handler();
