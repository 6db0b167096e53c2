// Viewing the first bytes of a File as one on-disk record, in place.
#pragma once

#include <memory>

#include "io/file.h"

// Shares ownership of the mapping; empty when the file is shorter than the record.
template <class T>
std::shared_ptr<const T> map_record(File& file)
{
    shared_bytes bytes = file.map(0, sizeof(T));
    if (!bytes)
        return {};
    return std::shared_ptr<const T>(bytes, reinterpret_cast<const T*>(bytes->begin));
}
