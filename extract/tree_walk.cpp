// Breadth-first walk with the name checks, the loop guard and the bound on work.
#include "extract/tree_walk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "archive/hierarchy_guard.h"
#include "archive/name_text.h"
#include "extract/path_component.h"

namespace {

struct visited_directory {
    directory_key key;
    std::size_t parent; // index into the visited list; none for the start of the walk
};
constexpr std::size_t no_parent = static_cast<std::size_t>(-1);

struct pending_directory {
    const void* item;
    std::size_t visited;
    std::string path;
};

// Archive paths are stored with '\'; on screen and in messages they use the native '/'.
std::wstring display_path(const char* stored)
{
    if (!stored)
        return {};
    std::wstring text = name_text(std::string_view(stored, std::strlen(stored)));
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

std::wstring joined(const std::wstring& directory, const std::wstring& name)
{
    return directory.empty() ? name : directory + L'/' + name;
}

std::string where(const std::wstring& directory)
{
    return directory.empty() ? std::string("<root>") : native_path_text(directory);
}

std::string unusable_name_message(const std::wstring& name, const std::wstring& directory)
{
    return "Cannot extract the item named '" + native_path_text(name) + "' in " +
           where(directory) + ": it is not a usable file name";
}

std::string corrupt_message(const std::wstring& directory)
{
    return "The file hierarchy of the archive is corrupt in " + where(directory);
}

} // namespace

void tree_visitor::damaged(walk_damage, const std::string&, const std::string& message)
{
    throw std::runtime_error(message);
}

void walk_tree(const Archive& archive, const void* start, tree_visitor& visitor)
{
    // The marker of a damaged list has no contents: extracting it would write nothing and
    // claim success.
    if (start == corrupt_item) {
        visitor.damaged(walk_damage::corrupt_list, std::string(), corrupt_message(std::wstring()));
        return;
    }
    const std::int64_t limit = item_limit(archive);
    std::int64_t listed = 1;

    std::vector<visited_directory> visited{{key_of(archive, start), no_parent}};
    std::deque<pending_directory> queue{{start, 0, std::string()}};

    // Turns a name into a path component; an unusable one is damage, and a visitor that carries
    // on gets the placeholder extraction would never write but the user can still recognise.
    const auto component = [&](const std::wstring& name, const std::wstring& directory,
                               const std::string& parent) {
        if (is_single_path_component(name))
            return native_path_text(name);
        std::string safe = native_path_text(safe_path_component(name));
        visitor.damaged(walk_damage::unusable_name, parent + safe,
                        unusable_name_message(name, directory));
        return safe;
    };

    while (!queue.empty()) {
        pending_directory current = std::move(queue.front());
        queue.pop_front();

        const std::wstring directory = display_path(archive.directory_path(current.item));
        const item_range dirs = archive.directories(current.item);
        const item_range files = archive.files(current.item);
        listed += std::int64_t{dirs.count} + files.count;
        if (listed > limit) {
            visitor.damaged(walk_damage::too_large, current.path,
                            "The file hierarchy of the archive is too large to extract: "
                            "it lists more than " +
                                std::to_string(limit) + " items");
            return;
        }
        visitor.directory(current.item, current.path, directory, dirs, files);

        for (std::uint32_t i = 0; i < dirs.count; ++i) {
            const void* sub = dirs.at(i);
            if (sub == corrupt_item) {
                visitor.damaged(walk_damage::corrupt_list, current.path, corrupt_message(directory));
                continue;
            }
            const std::wstring name = name_text(archive.name(sub));

            // A directory that stands for one of its own ancestors would be entered forever.
            const directory_key key = key_of(archive, sub);
            bool loops = false;
            for (std::size_t a = current.visited; a != no_parent && !loops; a = visited[a].parent)
                loops = visited[a].key == key;
            if (loops) {
                const std::wstring safe = safe_path_component(name);
                visitor.damaged(walk_damage::loop, current.path + native_path_text(safe),
                                "The file hierarchy of the archive loops at " +
                                    where(joined(directory, name)));
                continue;
            }

            std::string path = current.path + component(name, directory, current.path) + '/';
            visited.push_back({key, current.visited});
            queue.push_back({sub, visited.size() - 1, std::move(path)});
        }

        for (std::uint32_t i = 0; i < files.count; ++i) {
            const void* file = files.at(i);
            if (file == corrupt_item) {
                visitor.damaged(walk_damage::corrupt_list, current.path, corrupt_message(directory));
                continue;
            }
            const std::wstring name = name_text(archive.name(file));
            const std::string path = current.path + component(name, directory, current.path);
            visitor.file(file, path, joined(directory, name));
        }
    }
}
