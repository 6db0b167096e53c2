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
    const void* item;
};
constexpr std::size_t no_parent = static_cast<std::size_t>(-1);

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

// A name as a path component: itself, or the placeholder of a name that is not one.
std::string component_text(const std::wstring& name)
{
    return native_path_text(is_single_path_component(name) ? name : safe_path_component(name));
}

// The walk-relative path of a visited directory, put together from the parent links only when
// asked: a path held for every directory would cost the square of the depth.
std::string path_of(const Archive& archive, const std::vector<visited_directory>& visited,
                    std::size_t at)
{
    std::vector<const void*> chain;
    for (; visited[at].parent != no_parent; at = visited[at].parent)
        chain.push_back(visited[at].item);
    std::string path;
    for (auto item = chain.rbegin(); item != chain.rend(); ++item)
        path += component_text(name_text(archive.name(*item))) + '/';
    return path;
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

    std::vector<visited_directory> visited{{key_of(archive, start), no_parent, start}};
    std::deque<std::size_t> queue{0};

    // An unusable name is damage, and a visitor that carries on gets the placeholder extraction
    // would never write but the user can still recognise.
    const auto check_name = [&](const std::wstring& name, const std::wstring& directory,
                                const std::string& parent) {
        if (!is_single_path_component(name))
            visitor.damaged(walk_damage::unusable_name, parent + component_text(name),
                            unusable_name_message(name, directory));
    };

    while (!queue.empty()) {
        const std::size_t current = queue.front();
        queue.pop_front();
        const void* item = visited[current].item;
        // Only a visitor that wants it, damage, or a file pays for the directory's path.
        std::string path;
        bool have_path = false;
        const auto current_path = [&]() -> const std::string& {
            if (!have_path)
                path = path_of(archive, visited, current);
            have_path = true;
            return path;
        };

        const std::wstring directory = display_path(archive.directory_path(item));
        const item_range dirs = archive.directories(item);
        const item_range files = archive.files(item);
        listed += std::int64_t{dirs.count} + files.count;
        if (listed > limit) {
            visitor.damaged(walk_damage::too_large, current_path(),
                            "The file hierarchy of the archive is too large to extract: "
                            "it lists more than " +
                                std::to_string(limit) + " items");
            return;
        }
        visitor.directory(item, visitor.wants_directory_paths() ? current_path() : std::string(),
                          directory, dirs, files);

        for (std::uint32_t i = 0; i < dirs.count; ++i) {
            const void* sub = dirs.at(i);
            if (sub == corrupt_item) {
                visitor.damaged(walk_damage::corrupt_list, current_path(),
                                corrupt_message(directory));
                continue;
            }
            const std::wstring name = name_text(archive.name(sub));

            // A directory that stands for one of its own ancestors would be entered forever.
            const directory_key key = key_of(archive, sub);
            bool loops = false;
            for (std::size_t a = current; a != no_parent && !loops; a = visited[a].parent)
                loops = visited[a].key == key;
            if (loops) {
                const std::wstring safe = safe_path_component(name);
                visitor.damaged(walk_damage::loop, current_path() + native_path_text(safe),
                                "The file hierarchy of the archive loops at " +
                                    where(joined(directory, name)));
                continue;
            }

            if (!is_single_path_component(name))
                check_name(name, directory, current_path());
            visited.push_back({key, current, sub});
            queue.push_back(visited.size() - 1);
        }

        for (std::uint32_t i = 0; i < files.count; ++i) {
            const void* file = files.at(i);
            if (file == corrupt_item) {
                visitor.damaged(walk_damage::corrupt_list, current_path(),
                                corrupt_message(directory));
                continue;
            }
            const std::wstring name = name_text(archive.name(file));
            check_name(name, directory, current_path());
            visitor.file(file, current_path() + component_text(name), joined(directory, name));
        }
    }
}
