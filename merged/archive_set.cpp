// Folder scan and opening of a merged view's archives; one unreadable archive never stops the rest.
#include "merged/archive_set.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <stdexcept>
#include <system_error>

#include "archive/name_text.h"
#include "archive/open_archive.h"
#include "io/mapped_file.h"
#include "io/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// Only the last four bytes are looked at and only ASCII capitals are folded, so "MAP.SGA" matches
// whatever the locale. A name of exactly ".sga" passes the length test and matches too.
bool has_archive_suffix(const std::string& name)
{
    static constexpr char suffix[] = ".sga";
    constexpr std::size_t length = sizeof suffix - 1;
    if (name.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = name[name.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// The path ('/' between components) of the first directory whose list of sub-directories or
// files is corrupt, or nothing. Such a member could override any file of that directory, and
// nothing tells which: it cannot take part. Each directory is visited once, however often the
// hierarchy lists it, and holds only its parent's position: cost and memory follow the
// directories, whatever their depth.
std::optional<std::string> corrupt_directory(const Archive& archive)
{
    struct visit {
        const void* item;
        std::size_t parent;
    };
    constexpr std::size_t none = ~std::size_t{0};
    std::vector<visit> queue{{nullptr, none}};
    std::unordered_set<const void*> known{nullptr};
    for (std::size_t at = 0; at < queue.size(); ++at) {
        const void* item = queue[at].item;
        const item_range files = archive.files(item);
        bool corrupt = files.count > 0 && files.at(0) == corrupt_item;
        const item_range dirs = archive.directories(item);
        for (std::uint32_t i = 0; i < dirs.count && !corrupt; ++i) {
            const void* child = dirs.at(i);
            corrupt = child == corrupt_item;
            if (!corrupt && known.insert(child).second)
                queue.push_back({child, at});
        }
        if (!corrupt)
            continue;
        std::vector<std::string> names;
        for (std::size_t up = at; up != none && queue[up].item != nullptr; up = queue[up].parent)
            names.push_back(native_path_text(name_text(archive.name(queue[up].item))));
        std::string path;
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            path += (path.empty() ? "" : "/") + *name;
        return path;
    }
    return std::nullopt;
}

member_archive open_member(const std::string& path, const std::string& relative_path)
{
    // Held only while read: a folder of thousands of archives needs no descriptor each.
    std::string reason;
    std::shared_ptr<File> file =
        open_mapped_file(path.c_str(), reason, descriptor_use::on_demand);
    if (!file)
        throw std::runtime_error("Could not open " + path + ": " + reason);
    member_archive member{relative_path, open_archive(std::move(file))};
    if (const std::optional<std::string> where = corrupt_directory(*member.archive))
        throw std::runtime_error("The file hierarchy of the archive is corrupt in " +
                                 (where->empty() ? std::string("<root>") : *where));
    return member;
}

// Successes are appended in call order, which makes the order of calls the overriding order. A
// failure takes no position among the archives.
void add_member(archive_set& set, const std::string& path, const std::string& relative_path)
{
    try {
        set.archives.push_back(open_member(path, relative_path));
    } catch (const std::exception& error) {
        set.failures.push_back({relative_path, error.what()});
    }
}

} // namespace

folder_scan scan_folder(const std::string& folder)
{
    const fs::path root = path_from_utf8(folder);
    std::error_code error;
    if (!fs::is_directory(root, error))
        throw std::runtime_error("Could not read the folder " + folder);
    folder_scan scan;
    // One folder at a time, each read to its end and closed before the next: no descriptor per
    // level of a deep chain. Links to folders are not followed: a link back up would make the
    // walk endless.
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        const auto unreadable = [&](const std::error_code& why) {
            const std::string relative = generic_utf8_from_path(current.lexically_relative(root));
            scan.unreadable.push_back({relative == "." ? std::string() : relative + '/',
                                       "Could not read the folder: " + why.message()});
        };
        fs::directory_iterator walk(current, error);
        if (error) {
            if (current == root)
                throw std::runtime_error("Could not read the folder " + folder + ": " +
                                         error.message());
            unreadable(error);
            continue;
        }
        for (const fs::directory_iterator end; walk != end; walk.increment(error)) {
            const fs::directory_entry& entry = *walk;
            std::error_code ignored;
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                pending.push_back(entry.path());
                continue;
            }
            if (!entry.is_regular_file(ignored))
                continue;
            if (has_archive_suffix(utf8_from_path(entry.path().filename())))
                scan.archives.push_back(
                    generic_utf8_from_path(entry.path().lexically_relative(root)));
        }
        if (error)
            unreadable(error);
    }
    // std::string compares as unsigned bytes: the order is the same in every locale.
    std::sort(scan.archives.begin(), scan.archives.end());
    std::sort(scan.unreadable.begin(), scan.unreadable.end(),
              [](const archive_failure& a, const archive_failure& b) {
                  return a.relative_path < b.relative_path;
              });
    return scan;
}

std::vector<std::string> find_archives(const std::string& folder)
{
    return scan_folder(folder).archives;
}

archive_set open_folder(const std::string& folder)
{
    archive_set set;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    folder_scan scan = scan_folder(folder);
    for (const std::string& relative : scan.archives)
        add_member(set, base + relative, relative);
    // A folder that could not be read may hold archives that override any of these.
    for (archive_failure& failure : scan.unreadable)
        set.failures.push_back(std::move(failure));
    return set;
}

archive_set open_archives(const std::vector<std::string>& paths)
{
    bool one_folder = true;
    for (const std::string& path : paths)
        one_folder = one_folder &&
                     path_from_utf8(path).parent_path() == path_from_utf8(paths[0]).parent_path();
    archive_set set;
    for (const std::string& path : paths)
        add_member(set, path, one_folder ? utf8_from_path(path_from_utf8(path).filename()) : path);
    return set;
}

std::string failure_text(const archive_failure& failure)
{
    return failure.relative_path + ": " + failure.message;
}
