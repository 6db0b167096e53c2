// Making a destination's missing levels, and taking back those a run left empty.
#include "extract/created_directories.h"

#include <stdexcept>

#include "extract/disk_output.h"

created_directories created_directories::make(const std::string& path)
{
    created_directories created;
    if (directory_exists(path))
        return created;
    try {
        for (const std::string& directory : missing_directories(path)) {
            // One that appeared meanwhile is not ours to take away.
            if (directory_exists(directory))
                continue;
            make_directory(directory);
            created.made_.push_back(directory);
        }
    } catch (const std::runtime_error&) {
        created.remove_empty();
        throw;
    }
    return created;
}

void created_directories::remove_empty() noexcept
{
    while (!made_.empty()) {
        if (!remove_empty_directory(made_.back()))
            break;
        made_.pop_back();
    }
    made_.clear();
}
