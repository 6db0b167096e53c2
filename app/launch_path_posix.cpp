// Absolute paths on Linux: one root, '/' between names.
#include "app/launch_path.h"

#include <string_view>
#include <vector>

// Puts a relative path behind the working directory, cuts the result at each slash and rebuilds it
// without empty and "." pieces: "x//./y" against "/w" gives "/w/x/y".
std::string absolute_launch_path(const std::string& path, const std::string& current_directory)
{
    if (path.front() != '/' && current_directory.empty())
        return path;
    std::string joined = path.front() == '/' ? path : current_directory + "/" + path;
    // The pieces are views into joined, which must stay unchanged until out is built.
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // "/" and "/." leave no pieces, which means the root.
    return out.empty() ? "/" : out;
}
