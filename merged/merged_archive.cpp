// Merging member hierarchies one directory at a time, when a directory is first asked for.
#include "merged/merged_archive.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

#include "archive/hierarchy_guard.h"

namespace {

// The tag that is the first member of both node types. as_directory and as_file read it through an
// untyped handle before they cast, so it must stay first in each struct.
enum class node_kind : std::uint8_t { directory, file };

// Folds the 26 ASCII capitals and leaves other bytes alone, so UTF-8 sequences pass unchanged. 'Q'
// is 81, and 81 - 65 + 97 gives 113, 'q'. Going through unsigned char keeps bytes from 128 up from
// turning negative.
unsigned char folded(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// The key under which merge recognises equal names. It has to fold exactly as compare_folded does,
// or lookups would search an order made by another rule.
std::string folded_key(range<const char*> name)
{
    std::string key(name.begin, name.end);
    for (char& c : key)
        c = static_cast<char>(folded(c));
    return key;
}

// Byte order of the folded names, as std::string orders the keys.
int compare_folded(range<const char*> a, range<const char*> b)
{
    const std::size_t n = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = folded(a.begin[i]);
        const unsigned char y = folded(b.begin[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter name comes first: "Ab" against "abc" agrees on two
    // bytes, then 2 < 3 gives -1.
    return a.length() < b.length() ? -1 : (a.length() > b.length() ? 1 : 0);
}

// Gives the root and unusable handles a name that is empty but has non-null ends.
const char empty_text[] = "";

} // namespace

// One occurrence of a file in one member. The provider sits in its directory's files and the
// overridden ones in others; all share the same group, which leads from any of them to the
// provider. first_other and other_count are set for providers only and stay 0 elsewhere.
struct MergedArchive::file_node {
    node_kind kind = node_kind::file;
    std::uint32_t archive = 0;
    const void* record = nullptr;
    const directory_node* parent = nullptr;
    std::uint32_t group = 0;       // the provider's position in parent->files
    std::uint32_t first_other = 0; // a provider's overridden occurrences in parent->others
    std::uint32_t other_count = 0;
    bool provider = false;
};

// One merged directory, with the member directories it stands for as its sources. Children are
// stored by value and their addresses serve as handles and parent pointers, so no list may grow or
// be reordered once merge has finished.
struct MergedArchive::directory_node {
    struct source {
        std::uint32_t archive;
        const void* item; // null: the member's root
    };

    node_kind kind = node_kind::directory;
    const directory_node* parent = nullptr;
    // In member order, because merge walks its parent's sources in that order. The front one
    // supplies the name and path shown.
    std::vector<source> sources;

    // Filled once, by merge, under the mutex; never changed after.
    bool merged = false;
    std::vector<directory_node> directories;
    std::vector<file_node> files;  // one per path, its provider
    std::vector<file_node> others; // the overridden occurrences, grouped by provider
    std::vector<std::uint32_t> directory_order; // positions ordered by folded name
    std::vector<std::uint32_t> file_order;
};

// A handle's first byte tells a directory from a file.
static_assert(std::is_standard_layout_v<MergedArchive::file_node>);

MergedArchive::MergedArchive(std::vector<member_archive> members,
                             std::vector<archive_failure> unopened)
    : members_(std::move(members)), unopened_(std::move(unopened)), root_(std::make_unique<directory_node>())
{
    // The root stands for every member's root at once. A source's archive number is the member's
    // index in members_, and later members override earlier ones.
    for (std::uint32_t i = 0; i < members_.size(); ++i)
        root_->sources.push_back({i, nullptr});
}

// Defined here because deleting root_ needs the complete directory_node, which the header only
// declares.
MergedArchive::~MergedArchive() = default;

// Null means the root, as a null item does for the members. The comparison with corrupt_item must
// come before the tag is read, since that marker is not a node. A file handle gives null.
const MergedArchive::directory_node* MergedArchive::as_directory(const void* item) const
{
    if (item == nullptr)
        return root_.get();
    if (item == corrupt_item || *static_cast<const node_kind*>(item) != node_kind::directory)
        return nullptr;
    return static_cast<const directory_node*>(item);
}

// Unlike as_directory, null is not a file here, so callers such as name can try this first and
// fall through to the directory case for the root.
const MergedArchive::file_node* MergedArchive::as_file(const void* item) const
{
    if (item == nullptr || item == corrupt_item ||
        *static_cast<const node_kind*>(item) != node_kind::file)
        return nullptr;
    return static_cast<const file_node*>(item);
}

// Returns the same node with its lists filled. The flag is also read under the lock, so a thread
// that finds it set sees complete lists and can go on reading them after the lock is released.
const MergedArchive::directory_node& MergedArchive::merged(const directory_node& node) const
{
    std::lock_guard lock(merge_mutex_);
    if (!node.merged) {
        // Only this object makes nodes, and it hands them out as const.
        auto& writable = const_cast<directory_node&>(node);
        // Runs with merge_mutex_ held, and that mutex is not recursive: merge must not ask this
        // object for directories or files, only the members.
        merge(writable);
        writable.merged = true;
    }
    return node;
}

// Fills one directory in two passes. The first walks the sources, giving each distinct folded name
// a slot in order of first appearance; the second groups the file occurrences by slot and picks a
// provider for each. Child directories only receive their sources here and are merged when asked
// for themselves.
void MergedArchive::merge(directory_node& node) const
{
    const bool is_root = &node == root_.get();

    std::vector<directory_node> directories;
    std::unordered_map<std::string, std::uint32_t> directory_slots;
    struct occurrence {
        std::uint32_t slot;
        std::uint32_t archive;
        const void* record;
    };
    std::vector<occurrence> occurrences;
    std::unordered_map<std::string, std::uint32_t> file_slots;

    // A directory that lists one of its own ancestors (in the same member) would make the
    // merged hierarchy endless.
    const auto stands_for_ancestor = [&](std::uint32_t archive, const Archive& member,
                                         const void* child) {
        // The walk starts at the node itself, so a directory that lists itself is caught too. It
        // stops below the root, whose sources have no item to make a key of. Keys are compared
        // only within one archive.
        const directory_key key = key_of(member, child);
        for (const directory_node* up = &node; up != nullptr && up != root_.get(); up = up->parent)
            for (const auto& source : up->sources)
                if (source.archive == archive && key_of(member, source.item) == key)
                    return true;
        return false;
    };

    for (const auto& source : node.sources) {
        const Archive& member = *members_[source.archive].archive;
        const item_range dirs = member.directories(source.item);
        for (std::uint32_t i = 0; i < dirs.count; ++i) {
            const void* child = dirs.at(i);
            // The ancestor test is skipped for entry points, as nothing but the root lies above
            // them.
            if (child == corrupt_item || (!is_root && stands_for_ancestor(source.archive, member, child)))
                continue;
            const range<const char*> name = member.name(child);
            // The size is taken before the insertion, so a new name gets the index its node is
            // about to have. If member 0 lists Textures and Sound and member 1 lists TEXTURES, the
            // slots are 0, 1 and 0 again, and node 0 ends up with two sources.
            const auto [slot, fresh] = directory_slots.try_emplace(
                folded_key(name), static_cast<std::uint32_t>(directories.size()));
            // Growing the vector may move the nodes, so slots are kept as indexes. Nothing points
            // into it yet, and node itself stays where it is.
            if (fresh)
                directories.emplace_back().parent = &node;
            directories[slot->second].sources.push_back({source.archive, child});
        }
        const item_range files = member.files(source.item);
        for (std::uint32_t i = 0; i < files.count; ++i) {
            const void* file = files.at(i);
            if (file == corrupt_item)
                continue;
            const auto [slot, fresh] = file_slots.try_emplace(
                folded_key(member.name(file)), static_cast<std::uint32_t>(file_slots.size()));
            // Appended in member order, which the grouping below preserves and on which the choice
            // of provider depends.
            occurrences.push_back({slot->second, source.archive, file});
        }
    }

    // Occurrences grouped by path, each group in member order (a stable counting sort).
    std::vector<std::uint32_t> starts(file_slots.size() + 1, 0);
    // Counts go one place further on, so that the running sum turns them into start positions.
    // Slots 0, 1, 0 count as {0, 2, 1} and sum to {0, 2, 3}: slot 0 takes positions 0 and 1, slot
    // 1 position 2.
    for (const occurrence& o : occurrences)
        ++starts[o.slot + 1];
    for (std::size_t s = 1; s < starts.size(); ++s)
        starts[s] += starts[s - 1];
    std::vector<occurrence> grouped(occurrences.size());
    {
        // A separate set of cursors, since starts is needed unchanged below to find each group's
        // bounds.
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (const occurrence& o : occurrences)
            grouped[next[o.slot]++] = o;
    }
    node.files.resize(file_slots.size());
    // Each path has one provider, so the rest are overridden: five occurrences of three paths
    // leave two.
    node.others.reserve(occurrences.size() - file_slots.size());
    for (std::uint32_t slot = 0; slot < file_slots.size(); ++slot) {
        const std::uint32_t begin = starts[slot];
        const std::uint32_t end = starts[slot + 1];
        file_node& provider = node.files[slot];
        // The last of the group comes from the latest member and wins. A group is never empty,
        // because a slot is only created along with an occurrence; if one member lists a name
        // twice, its later entry wins.
        provider.archive = grouped[end - 1].archive;
        provider.record = grouped[end - 1].record;
        provider.parent = &node;
        provider.group = slot;
        provider.provider = true;
        // The overridden ones are appended directly after this, so they form one run in others. A
        // group at positions 0 to 2 is provided by 2, with other_count 3 - 1 - 0 = 2.
        provider.first_other = static_cast<std::uint32_t>(node.others.size());
        provider.other_count = end - 1 - begin;
        for (std::uint32_t o = begin; o + 1 < end; ++o) {
            file_node& other = node.others.emplace_back();
            other.archive = grouped[o].archive;
            other.record = grouped[o].record;
            other.parent = &node;
            other.group = slot;
        }
    }

    // Sorts pointers to the map's keys instead of copying them. Keys are unique, so the order is
    // unambiguous, and it must match compare_folded for the binary searches in find_member_file.
    const auto order_of = [](const std::unordered_map<std::string, std::uint32_t>& slots) {
        std::vector<std::pair<const std::string*, std::uint32_t>> keyed;
        keyed.reserve(slots.size());
        for (const auto& [key, slot] : slots)
            keyed.emplace_back(&key, slot);
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return *a.first < *b.first; });
        std::vector<std::uint32_t> order;
        order.reserve(keyed.size());
        for (const auto& entry : keyed)
            order.push_back(entry.second);
        return order;
    };
    node.directory_order = order_of(directory_slots);
    node.file_order = order_of(file_slots);
    // Moving the vector hands over its storage, so the nodes keep their addresses.
    node.directories = std::move(directories);
}

// A file shows the spelling of its own record, even when overridden, while a directory shows that
// of its first source. The root and corrupt_item give an empty name.
range<const char*> MergedArchive::name(const void* item) const
{
    if (const file_node* file = as_file(item))
        return members_[file->archive].archive->name(file->record);
    const directory_node* directory = as_directory(item);
    if (directory == nullptr || directory->sources.empty() || directory == root_.get())
        return {empty_text, empty_text};
    const auto& first = directory->sources.front();
    return members_[first.archive].archive->name(first.item);
}

// As the first archive that holds the directory stores it: no path is kept per node, which
// would cost the square of the depth.
const char* MergedArchive::directory_path(const void* item) const
{
    const directory_node* directory = as_directory(item);
    if (directory == nullptr || directory == root_.get() || directory->sources.empty())
        return nullptr;
    const auto& first = directory->sources.front();
    return members_[first.archive].archive->directory_path(first.item);
}

// Null lists the entry points. A file handle or corrupt_item gives an empty list instead of
// failing. The first call for a directory merges it, which also prepares its files.
item_range MergedArchive::directories(const void* item) const
{
    const directory_node* directory = as_directory(item);
    if (directory == nullptr)
        return {item, 0, sizeof(file_node)};
    const directory_node& node = merged(*directory);
    // An empty list starts at its directory, so that no two directories look alike to a walk.
    if (node.directories.empty())
        return {&node, 0, sizeof(directory_node)};
    return {node.directories.data(), static_cast<std::uint32_t>(node.directories.size()),
            sizeof(directory_node)};
}

item_range MergedArchive::files(const void* item) const
{
    const directory_node* directory = as_directory(item);
    if (directory == nullptr)
        return {item, 0, sizeof(file_node)};
    // Shares the merge with directories, so whichever is asked first does the work for both.
    const directory_node& node = merged(*directory);
    if (node.files.empty())
        return {&node, 0, sizeof(file_node)};
    return {node.files.data(), static_cast<std::uint32_t>(node.files.size()), sizeof(file_node)};
}

// Members know only their own records, so this and the other per-file queries translate the node
// into its member and record, then forward. An overridden handle therefore answers for its own
// copy, not for the provider's.
std::optional<std::uint32_t> MergedArchive::property(const void* item, file_property kind) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return std::nullopt;
    return members_[file->archive].archive->property(file->record, kind);
}

range<const unsigned char*> MergedArchive::file_block(const void* item) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return {nullptr, nullptr};
    return members_[file->archive].archive->file_block(file->record);
}

std::shared_ptr<File> MergedArchive::open_file(const void* item, content_buffers* buffers) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return nullptr;
    return members_[file->archive].archive->open_file(file->record, buffers);
}

// A path held by several members counts once for each: members with 3 and 5 files that share 2
// give 8, though the merged hierarchy lists 6.
archive_info MergedArchive::info() const
{
    archive_info sum{};
    for (const member_archive& member : members_) {
        const archive_info one = member.archive->info();
        sum.entry_points += one.entry_points;
        sum.directories += one.directories;
        sum.files += one.files;
    }
    return sum;
}

std::optional<entry_location> MergedArchive::locate(const void* item) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return std::nullopt;
    return members_[file->archive].archive->locate(file->record);
}

std::shared_ptr<File> MergedArchive::file_of(const void* item) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return nullptr;
    return members_[file->archive].archive->file_of(file->record);
}

std::vector<std::shared_ptr<File>> MergedArchive::files_read() const
{
    std::vector<std::shared_ptr<File>> files;
    // The returned vector is a temporary that lives until the inner loop ends, so its pointers can
    // be moved out.
    for (const member_archive& member : members_)
        for (std::shared_ptr<File>& file : member.archive->files_read())
            files.push_back(std::move(file));
    return files;
}

std::optional<std::uint32_t> MergedArchive::archive_of(const void* item) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return std::nullopt;
    return file->archive;
}

const void* MergedArchive::record_of(const void* item) const
{
    const file_node* file = as_file(item);
    return file ? file->record : nullptr;
}

// Accepts the provider or any overridden occurrence and gives the same list for each. With
// first_other 4 and other_count 2 it returns others 4 and 5, then the provider.
std::vector<const void*> MergedArchive::holders(const void* item) const
{
    const file_node* file = as_file(item);
    if (file == nullptr)
        return {};
    // The file's directory is merged: the file was handed out from it.
    const directory_node& directory = *file->parent;
    const file_node& provider = directory.files[file->group];
    std::vector<const void*> all;
    for (std::uint32_t i = 0; i < provider.other_count; ++i)
        all.push_back(&directory.others[provider.first_other + i]);
    all.push_back(&provider);
    return all;
}

// False for an overridden handle, even when it in turn comes after another member's copy.
bool MergedArchive::overrides(const void* item) const
{
    const file_node* file = as_file(item);
    return file && file->provider && file->other_count > 0;
}

// Climbs the parent links and then reverses, leaving the root out. The results are this object's
// own handles, whereas find_member_file expects a chain of the member's handles.
std::vector<const void*> MergedArchive::directory_chain(const void* item) const
{
    std::vector<const void*> chain;
    const file_node* file = as_file(item);
    if (file == nullptr)
        return chain;
    for (const directory_node* up = file->parent; up != nullptr && up != root_.get();
         up = up->parent)
        chain.push_back(up);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Descends from the root by name, merging each directory on the way if needed, then looks for the
// exact record among the occurrences of the file's path. An index outside the members gives null.
const void* MergedArchive::find_member_file(std::uint32_t archive,
                                            const std::vector<const void*>& chain,
                                            const void* record) const
{
    if (archive >= members_.size())
        return nullptr;
    const Archive& member = *members_[archive].archive;
    const directory_node* node = &merged(*root_);
    for (const void* step : chain) {
        const range<const char*> wanted = member.name(step);
        const auto& order = node->directory_order;
        // Searches positions through the sorted order, as the nodes themselves stay in order of
        // first appearance. The shown spelling may come from another member, but it folds to the
        // same key.
        const auto found = std::lower_bound(order.begin(), order.end(), wanted,
                                            [&](std::uint32_t i, range<const char*> n) {
                                                return compare_folded(name(&node->directories[i]), n) < 0;
                                            });
        // lower_bound gives the first name not less than the wanted one: looking for c among a and
        // d lands on d, so equality needs its own test.
        if (found == order.end() || compare_folded(name(&node->directories[*found]), wanted) != 0)
            return nullptr;
        node = &merged(node->directories[*found]);
    }
    const range<const char*> wanted = member.name(record);
    const auto& order = node->file_order;
    const auto found = std::lower_bound(order.begin(), order.end(), wanted,
                                        [&](std::uint32_t i, range<const char*> n) {
                                            return compare_folded(name(&node->files[i]), n) < 0;
                                        });
    if (found == order.end() || compare_folded(name(&node->files[*found]), wanted) != 0)
        return nullptr;
    const file_node& provider = node->files[*found];
    // Records are compared by address, so the caller must pass the handle the member itself lists
    // for the file.
    if (provider.archive == archive && provider.record == record)
        return &provider;
    // An overridden file gets its own handle, not that of the provider that hides it.
    for (std::uint32_t i = 0; i < provider.other_count; ++i) {
        const file_node& other = node->others[provider.first_other + i];
        if (other.archive == archive && other.record == record)
            return &other;
    }
    // The path exists, but this member's record is not one of its occurrences.
    return nullptr;
}
