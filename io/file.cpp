// What every kind of file can do through its mappings.
#include "io/file.h"

#include <algorithm>

bool File::read(std::uint64_t offset, std::uint32_t length, unsigned char* out)
{
    const shared_bytes bytes = map(offset, length);
    if (!bytes || bytes->length() != length)
        return false;
    std::copy(bytes->begin, bytes->end, out);
    return true;
}
