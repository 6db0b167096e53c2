// The list of staged temporaries, kept under one lock that the cleanup takes for good.
#include "extract/staging_registry.h"

// Links the callers' own entries into a doubly linked list, newest first, without allocating;
// note() and forget() rely on the mutex their staging_lock object holds.
staging_registry& staged()
{
    static staging_registry instance;
    return instance;
}

staging_lock::staging_lock() : lock_(staged().mutex) {}

void staging_lock::note(staged_entry& entry)
{
    staging_registry& r = staged();
    entry.previous = nullptr;
    entry.next = r.first;
    if (r.first)
        r.first->previous = &entry;
    r.first = &entry;
}

void staging_lock::forget(staged_entry& entry)
{
    staging_registry& r = staged();
    // An entry with no neighbours that is not the head is not listed, so forgetting it twice
    // changes nothing.
    if (entry.previous)
        entry.previous->next = entry.next;
    else if (r.first == &entry)
        r.first = entry.next;
    if (entry.next)
        entry.next->previous = entry.previous;
    entry.previous = entry.next = nullptr;
}

void remove_folder_at_signal(const std::string& path)
{
    // The mutex is not recursive, so the calling thread must not hold a staging_lock here.
    const std::lock_guard<std::mutex> lock(staged().mutex);
    staged().folder = path;
}
