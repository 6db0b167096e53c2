// Private folders through mkdtemp, which makes them 0700 under a name no one else had.
#include "app/private_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

std::string make_private_folder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void remove_private_folder(const std::string& path)
{
    // remove_all does not follow symbolic links: only the folder's own entries go.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path), ignored);
}
