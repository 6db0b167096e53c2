// Breadth-first walk with the name checks, the loop guard and the bound on work.
#include "extract/tree_walk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "archive/hierarchy_guard.h"
#include "archive/name_text.h"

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
std::string component_text(const std::wstring& name, name_rules rules)
{
    return native_path_text(safe_path_component(name, rules));
}

// The directories whose name on disk is not their safe name but a numbered one, by their index
// in the visited list: few, and none at all under the rules of a case-sensitive system.
using numbered_directories = std::unordered_map<std::size_t, std::string>;

// The walk-relative path of a visited directory, put together from the parent links only when
// asked: a path held for every directory would cost the square of the depth.
std::string path_of(const Archive& archive, const std::vector<visited_directory>& visited,
                    const numbered_directories& numbered, name_rules rules, std::size_t at)
{
    std::vector<std::size_t> chain;
    for (; visited[at].parent != no_parent; at = visited[at].parent)
        chain.push_back(at);
    std::string path;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const auto renamed = numbered.find(*link);
        path += renamed != numbered.end()
                    ? renamed->second
                    : component_text(name_text(archive.name(visited[*link].item)), rules);
        path += '/';
    }
    return path;
}

} // namespace

void tree_visitor::damaged(walk_damage, const std::string&, const std::string& message)
{
    throw std::runtime_error(message);
}

void walk_tree(const Archive& archive, const void* start, tree_visitor& visitor, name_rules rules)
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
    numbered_directories numbered;
    std::deque<std::size_t> queue{0};

    // An unusable name is damage, and a visitor that carries on gets the placeholder extraction
    // would never write but the user can still recognise.
    const auto check_name = [&](const std::wstring& name, const std::wstring& directory,
                                const std::string& item_path) {
        if (!is_single_path_component(name))
            visitor.damaged(walk_damage::unusable_name, item_path,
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
                path = path_of(archive, visited, numbered, rules, current);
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
        const bool wanted = visitor.wants_path_of(item, dirs, files);
        visitor.directory(item, wanted ? current_path() : std::string(), directory, dirs, files);
        // Sub-directories and files share the directory's names on disk.
        names_on_disk names_here(rules);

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
                const std::wstring safe = safe_path_component(name, rules);
                visitor.damaged(walk_damage::loop, current_path() + native_path_text(safe),
                                "The file hierarchy of the archive loops at " +
                                    where(joined(directory, name)));
                continue;
            }

            if (!is_single_path_component(name))
                check_name(name, directory,
                           current_path() + native_path_text(names_here.in_directory(name)));
            visited.push_back({key, current, sub});
            queue.push_back(visited.size() - 1);
            // Only Windows' rules number names; under the others nothing is kept here.
            if (rules == name_rules::windows) {
                const std::wstring placed = names_here.in_directory(name);
                if (placed != safe_path_component(name, rules))
                    numbered.emplace(visited.size() - 1, native_path_text(placed));
            }
        }

        for (std::uint32_t i = 0; i < files.count; ++i) {
            const void* file = files.at(i);
            if (file == corrupt_item) {
                visitor.damaged(walk_damage::corrupt_list, current_path(),
                                corrupt_message(directory));
                continue;
            }
            const std::wstring name = name_text(archive.name(file));
            const std::string item_path =
                current_path() + native_path_text(names_here.in_directory(name));
            check_name(name, directory, item_path);
            visitor.file(file, item_path, joined(directory, name));
        }
    }
}
