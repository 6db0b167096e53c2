// Walking down an archive one path component at a time.
#include "cli/archive_path.h"

#include <stdexcept>
#include <vector>

#include "archive/child_named.h"
#include "archive/name_text.h"

namespace {

// Empty components are dropped, so "/data//small/" gives "data" and "small", and a path of
// separators alone gives nothing, which find_item takes as the root.
std::vector<std::string> components_of(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // component.
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

} // namespace

std::string normalized_path(const std::string& path)
{
    std::string joined;
    for (const std::string& part : components_of(path))
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

std::string shown_name(const Archive& archive, const void* item)
{
    return native_path_text(name_text(archive.name(item)));
}

found_item find_item(const Archive& archive, const std::string& path)
{
    // Read as names are read: UTF-8 as typed in any locale, other bytes as Windows-1252.
    const std::vector<std::string> parts = components_of(native_path_text(name_text(path)));
    found_item found{nullptr, false};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Directories are tried first: where a directory and a file share a name, the directory is
        // found.
        if (const void* dir = child_named(archive, archive.directories(found.item), parts[i])) {
            found.item = dir;
            continue;
        }
        const void* file = child_named(archive, archive.files(found.item), parts[i]);
        // A file can only end a path, so "data/a.txt/b" is refused even when data/a.txt exists. An
        // empty path never enters the loop and returns the root.
        if (!file || i + 1 != parts.size())
            throw std::runtime_error("No such directory or file in the archive: " + path);
        found = {file, true};
    }
    return found;
}
