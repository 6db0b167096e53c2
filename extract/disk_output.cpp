// Finding the directories a destination lacks; testing and creating one is the platform's part.
#include "extract/disk_output.h"

#include <algorithm>
#include <cstring>

#include "extract/native_path.h"

std::vector<std::string> missing_directories(std::string path)
{
    if (!path.empty() && is_path_separator(path.back()))
        path.pop_back();

    const std::size_t root = path_root_length(path);
    std::vector<std::string> chain;
    do {
        chain.push_back(path);
        // A separator inside the root ("/", "C:\") leaves no parent to make.
        std::size_t cut = path.size();
        while (cut > root && !is_path_separator(path[cut - 1]))
            --cut;
        if (cut <= root)
            break;
        path.resize(cut - 1);
    } while (!directory_exists(path));

    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::string directory_failure_text(const std::string& path, int error)
{
    std::string text = "Could not create directory " + path;
    if (error != 0)
        text += std::string(": ") + std::strerror(error);
    return text;
}
