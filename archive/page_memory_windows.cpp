// Committed virtual memory; the system gives it zeroed and faults pages in on first touch.
#include "archive/page_memory.h"

#include <windows.h>

unsigned char* allocate_pages(std::size_t capacity)
{
    return static_cast<unsigned char*>(
        ::VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void populate_pages(unsigned char*, std::size_t) {}

void release_pages(unsigned char* data, std::size_t)
{
    ::VirtualFree(data, 0, MEM_RELEASE);
}
