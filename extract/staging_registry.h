// The temporaries on disk and the private folder, as both platforms' cleanups at an ending
// signal or console event find them.
#pragma once

#include <mutex>
#include <string>

#include "extract/signal_cleanup.h"

struct staging_registry {
    std::mutex mutex;
    staged_entry* first = nullptr;
    std::string folder;
};

staging_registry& staged();
