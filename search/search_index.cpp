// Walking an archive once into a flat table of folded names.
#include "search/search_index.h"

#include <algorithm>
#include <climits>
#include <deque>

#include "archive/hierarchy_guard.h"
#include "archive/name_text.h"

namespace {

// Checked this often, so that a cancelled walk of a million names ends at once.
constexpr std::uint32_t cancel_check_interval = 4096;

} // namespace

std::string folded_text(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = lower_case(c);
    return native_path_text(lower);
}

search_index::search_index(const Archive& archive, const std::atomic<bool>* cancel)
    : archive_(archive)
{
    const std::int64_t limit = item_limit(archive);
    std::int64_t listed = 0;
    std::uint32_t since_check = 0;
    std::vector<directory_key> keys;

    // Each entry point is walked to its end before the next one, as `tarnwick-cli list` does.
    const item_range entry_points = archive.directories(nullptr);
    std::deque<std::uint32_t> queue;
    for (std::uint32_t e = 0; e < entry_points.count && listed < limit; ++e, ++listed) {
        const void* entry_point = entry_points.at(e);
        if (entry_point == corrupt_item)
            continue;
        const std::wstring shown = name_text(archive.name(entry_point));
        directories_.push_back(
            {entry_point, no_directory, native_path_text(shown), folded_text(shown)});
        keys.push_back(key_of(archive, entry_point));
        queue.push_back(static_cast<std::uint32_t>(directories_.size() - 1));

        while (!queue.empty()) {
            const std::uint32_t current = queue.front();
            queue.pop_front();
            const void* item = directories_[current].item;
            const item_range files = archive.files(item);
            for (std::uint32_t i = 0; i < files.count && listed < limit; ++i, ++listed) {
                if (++since_check == cancel_check_interval) {
                    since_check = 0;
                    if (cancel && cancel->load(std::memory_order_relaxed))
                        return;
                }
                const void* file = files.at(i);
                if (file == corrupt_item)
                    continue;
                // Name offsets are 32-bit; an archive whose names would pass that is cut short.
                if (names_.size() > std::uint32_t{0xF0000000})
                    return;
                files_.push_back({file, current, static_cast<std::uint32_t>(names_.size())});
                names_ += folded_text(name_text(archive.name(file)));
            }
            const item_range dirs = archive.directories(item);
            for (std::uint32_t i = 0; i < dirs.count && listed < limit; ++i, ++listed) {
                const void* sub = dirs.at(i);
                if (sub == corrupt_item)
                    continue;
                // A directory that stands for one of its own ancestors would be entered forever.
                const directory_key key = key_of(archive, sub);
                bool loops = false;
                for (std::uint32_t a = current; a != no_directory; a = directories_[a].parent)
                    if (keys[a] == key) {
                        loops = true;
                        break;
                    }
                if (loops)
                    continue;
                const std::wstring sub_name = name_text(archive.name(sub));
                const directory& parent = directories_[current];
                directories_.push_back({sub, current,
                                        parent.path + '/' + native_path_text(sub_name),
                                        parent.folded + '/' + folded_text(sub_name)});
                keys.push_back(key);
                queue.push_back(static_cast<std::uint32_t>(directories_.size() - 1));
            }
        }
    }
}

std::string search_index::name(std::size_t file) const
{
    return native_path_text(name_text(archive_.name(files_[file].item)));
}

std::string search_index::path(std::size_t file) const
{
    return directories_[files_[file].directory].path + '/' + name(file);
}

void search_index::folded_path(std::size_t file, std::string& out) const
{
    out = directories_[files_[file].directory].folded;
    out += '/';
    out += folded_name(file);
}

std::vector<const void*> search_index::directory_chain(std::size_t file) const
{
    std::vector<const void*> chain;
    for (std::uint32_t d = files_[file].directory; d != no_directory; d = directories_[d].parent)
        chain.push_back(directories_[d].item);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::size_t search_index::find(const void* item) const
{
    const auto found = std::find_if(files_.begin(), files_.end(),
                                    [item](const file& f) { return f.item == item; });
    return static_cast<std::size_t>(found - files_.begin());
}
