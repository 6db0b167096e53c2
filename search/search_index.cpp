// Walking an archive once into a table of files linked to their directories.
#include "search/search_index.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <deque>
#include <unordered_map>

#include "archive/hierarchy_guard.h"
#include "archive/name_text.h"

namespace {

// Checked this often, so that a cancelled walk of a million names ends at once.
constexpr std::uint32_t cancel_check_interval = 4096;

// Folded names kept in memory: enough for every name of any archive that stores each name once,
// while one long name that many records point into at different places is folded when used.
std::uint64_t folded_bytes_cap(const Archive& archive)
{
    const std::uint64_t cap = 4 * std::uint64_t{archive.info().data_header_size} + (1u << 20);
    return std::min<std::uint64_t>(cap, 0xF0000000u);
}

struct stored_name_key {
    const char* begin;
    std::size_t length;
    bool operator==(const stored_name_key&) const = default;
};

struct stored_name_hash {
    std::size_t operator()(const stored_name_key& key) const
    {
        return std::hash<const char*>()(key.begin) ^ (key.length * 0x9E3779B97F4A7C15u);
    }
};

} // namespace

std::string folded_text(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return native_path_text(lower);
}

// The walk, with what it needs only while it runs.
class search_index_builder {
public:
    explicit search_index_builder(search_index& index)
        : index_(index), cap_(folded_bytes_cap(index.archive_))
    {
    }

    // Each stored name is folded once, however many records point at it.
    std::uint32_t name_of(const void* item)
    {
        const range<const char*> stored = index_.archive_.name(item);
        const stored_name_key key{stored.begin, stored.length()};
        const auto found = interned_.find(key);
        if (found != interned_.end())
            return found->second;
        std::uint32_t id = search_index::not_kept;
        if (index_.names_.size() < cap_) {
            const std::string folded = folded_text(name_text(stored));
            if (index_.names_.size() + folded.size() <= cap_) {
                id = static_cast<std::uint32_t>(index_.folded_names_.size());
                index_.folded_names_.push_back({static_cast<std::uint32_t>(index_.names_.size()),
                                                static_cast<std::uint32_t>(folded.size())});
                index_.names_ += folded;
            }
        }
        interned_.emplace(key, id);
        return id;
    }

private:
    search_index& index_;
    const std::uint64_t cap_;
    std::unordered_map<stored_name_key, std::uint32_t, stored_name_hash> interned_;
};

search_index::search_index(const Archive& archive, const std::atomic<bool>* cancel)
    : archive_(archive)
{
    search_index_builder builder(*this);
    const std::int64_t limit = item_limit(archive);
    std::int64_t listed = 0;
    std::uint64_t since_check = 0;
    const auto cancelled = [&] {
        if (++since_check < cancel_check_interval)
            return false;
        since_check = 0;
        return cancel && cancel->load(std::memory_order_relaxed);
    };
    std::vector<directory_key> keys;

    // Each entry point is walked to its end before the next one, as `tarnwick-cli list` does.
    const item_range entry_points = archive.directories(nullptr);
    std::deque<std::uint32_t> queue;
    for (std::uint32_t e = 0; e < entry_points.count && listed < limit; ++e, ++listed) {
        const void* entry_point = entry_points.at(e);
        if (entry_point == corrupt_item)
            continue;
        directories_.push_back({entry_point, no_directory, builder.name_of(entry_point)});
        keys.push_back(key_of(archive, entry_point));
        queue.push_back(static_cast<std::uint32_t>(directories_.size() - 1));

        while (!queue.empty()) {
            const std::uint32_t current = queue.front();
            queue.pop_front();
            const void* item = directories_[current].item;
            const item_range files = archive.files(item);
            for (std::uint32_t i = 0; i < files.count && listed < limit; ++i, ++listed) {
                if (cancelled())
                    return;
                const void* file = files.at(i);
                if (file == corrupt_item)
                    continue;
                files_.push_back({file, current, builder.name_of(file)});
            }
            const item_range dirs = archive.directories(item);
            for (std::uint32_t i = 0; i < dirs.count && listed < limit; ++i, ++listed) {
                if (cancelled())
                    return;
                const void* sub = dirs.at(i);
                if (sub == corrupt_item)
                    continue;
                // A directory that stands for one of its own ancestors would be entered forever.
                const directory_key key = key_of(archive, sub);
                // The climb counts towards the look at `cancel`, so a deep chain stops as fast.
                bool loops = false;
                for (std::uint32_t a = current; a != no_directory; a = directories_[a].parent) {
                    ++since_check;
                    if (keys[a] == key) {
                        loops = true;
                        break;
                    }
                }
                if (loops)
                    continue;
                directories_.push_back({sub, current, builder.name_of(sub)});
                keys.push_back(key);
                queue.push_back(static_cast<std::uint32_t>(directories_.size() - 1));
            }
        }
    }
}

std::string_view search_index::folded(std::uint32_t name, const void* item,
                                      std::string& scratch) const
{
    if (name != not_kept) {
        const folded_text_at at = folded_names_[name];
        return std::string_view(names_).substr(at.offset, at.length);
    }
    scratch = folded_text(name_text(archive_.name(item)));
    return scratch;
}

std::string search_index::name(std::size_t file) const
{
    return native_path_text(name_text(archive_.name(files_[file].item)));
}

std::string search_index::path(std::size_t file) const
{
    std::vector<const void*> items = directory_chain(file);
    items.push_back(files_[file].item);
    std::string path;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            path += '/';
        path += native_path_text(name_text(archive_.name(items[i])));
    }
    return path;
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
