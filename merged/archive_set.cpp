// Folder scan and opening of a merged view's archives; one unreadable archive never stops the rest.
#include "merged/archive_set.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "archive/open_archive.h"
#include "io/mapped_file.h"
#include "io/utf8_path.h"

namespace fs = std::filesystem;

namespace {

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

member_archive open_member(const std::string& path, const std::string& relative_path)
{
    std::shared_ptr<File> file = open_mapped_file(path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + path);
    return {relative_path, open_archive(std::move(file))};
}

void add_member(archive_set& set, const std::string& path, const std::string& relative_path)
{
    try {
        set.archives.push_back(open_member(path, relative_path));
    } catch (const std::exception& error) {
        set.failures.push_back({relative_path, error.what()});
    }
}

} // namespace

std::vector<std::string> find_archives(const std::string& folder)
{
    const fs::path root = path_from_utf8(folder);
    std::error_code error;
    // Links to folders are not followed: a link back up would make the walk endless.
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied,
                                          error);
    if (error)
        throw std::runtime_error("Could not read the folder " + folder);
    std::vector<std::string> found;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& entry = *walk;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            continue;
        const std::string name = utf8_from_path(entry.path().filename());
        if (has_archive_suffix(name))
            found.push_back(generic_utf8_from_path(entry.path().lexically_relative(root)));
    }
    // std::string compares as unsigned bytes: the order is the same in every locale.
    std::sort(found.begin(), found.end());
    return found;
}

archive_set open_folder(const std::string& folder)
{
    archive_set set;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    for (const std::string& relative : find_archives(folder))
        add_member(set, base + relative, relative);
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
