// Anonymous mappings, populated with one madvise where the kernel has the advice.
#include "archive/page_memory.h"

#include <sys/mman.h>

// Gets private anonymous mappings from the kernel, which fills them with zeros, can fault their
// leading pages in ahead of use, and unmaps them by address and capacity.
unsigned char* allocate_pages(std::size_t capacity)
{
    void* block =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return block == MAP_FAILED ? nullptr : static_cast<unsigned char*>(block);
}

void populate_pages(unsigned char* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    if (size > 0)
        ::madvise(data, size, MADV_POPULATE_WRITE);
#else
    (void)data, (void)size;
#endif
}

void release_pages(unsigned char* data, std::size_t capacity)
{
    ::munmap(data, capacity);
}
