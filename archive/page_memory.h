// Large blocks of memory straight from the system, for the content buffers.
#pragma once

#include <cstddef>

// `capacity` bytes of zeroed, writable pages, or null.
unsigned char* allocate_pages(std::size_t capacity);
// Puts the first `size` bytes' pages in place in one call instead of a fault per page, which
// costs dearly on a virtual machine; where the system cannot, they fault in as usual.
void populate_pages(unsigned char* data, std::size_t size);
void release_pages(unsigned char* data, std::size_t capacity);
