// Fuzz target: the extraction walk turns archive names into output paths, and the extract
// dialog proposes destinations from them; none may leave its base, whatever the archive holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/name_text.h"
#include "extract/path_component.h"
#include "extract/tree_walk.h"
#include "fuzz/walk_archive.h"

namespace {

// A relative path stays below its base when it is not absolute and none of its components
// is empty, "." or "..".
bool stays_inside(const std::string& path)
{
    if (path.empty())
        return true;
    if (path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

// Every component of a walk-relative path under Windows' rules is a name Windows holds as it
// is: making it safe again changes nothing.
bool holds_on_windows(const std::string& path)
{
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::wstring part = name_text(std::string_view(path).substr(start, end - start));
        if (safe_path_component(part, name_rules::windows) != part)
            return false;
        start = end + 1;
    }
    return true;
}

const std::wstring proposal_base = L"/home/u/Documents/";

// What the window proposes for an item: from the stored directory path as the list model
// forms it, and for a file its own stored name.
void check_proposal(const std::wstring& directory, const std::wstring* file_name)
{
    const std::wstring proposal = proposed_destination(
        proposal_base, directory,
        file_name ? std::optional<std::wstring_view>(*file_name) : std::nullopt);
    if (!lies_inside(proposal_base, proposal))
        std::abort();
    if (file_name && !is_single_path_component(safe_path_component(*file_name)))
        std::abort();
    if (file_name) {
        const std::wstring windows = safe_path_component(*file_name, name_rules::windows);
        if (!is_single_path_component(windows) ||
            safe_path_component(windows, name_rules::windows) != windows)
            std::abort();
    }
}

std::wstring stored_directory_path(const Archive& archive, const void* item)
{
    const char* stored = archive.directory_path(item);
    return stored ? name_text(std::string_view(stored, std::strlen(stored))) : std::wstring();
}

// The walk stops at the first name it refuses, but the window proposes a destination for any
// item the user can click: every directory and file is checked, a bounded number of them.
void check_every_proposal(const Archive& archive)
{
    std::vector<const void*> queue{nullptr};
    for (std::size_t next = 0; next < queue.size() && queue.size() < 2000; ++next) {
        const void* directory = queue[next];
        const std::wstring path = stored_directory_path(archive, directory);
        check_proposal(path, nullptr);
        const item_range files = archive.files(directory);
        for (std::uint32_t i = 0; i < files.count && i < 2000; ++i) {
            const std::wstring name = name_text(archive.name(files.at(i)));
            check_proposal(path, &name);
        }
        const item_range dirs = archive.directories(directory);
        for (std::uint32_t i = 0; i < dirs.count && queue.size() < 2000; ++i)
            if (dirs.at(i) != corrupt_item)
                queue.push_back(dirs.at(i));
    }
}

class checking_visitor final : public tree_visitor {
public:
    checking_visitor(const Archive& archive, name_rules rules) : archive_(archive), rules_(rules) {}

    void directory(const void* item, const std::string& path, const std::wstring&,
                   const item_range&, const item_range&) override
    {
        if (!path.empty() && (path.back() != '/' || !stays_inside(path.substr(0, path.size() - 1))))
            std::abort();
        if (rules_ == name_rules::windows && !holds_on_windows(path))
            std::abort();
        directory_ = stored_directory_path(archive_, item);
        check_proposal(directory_, nullptr);
    }
    void file(const void* item, const std::string& path, const std::wstring&) override
    {
        if (path.empty() || path.back() == '/' || !stays_inside(path))
            std::abort();
        if (rules_ == name_rules::windows && !holds_on_windows(path))
            std::abort();
        const std::wstring name = name_text(archive_.name(item));
        check_proposal(directory_, &name);
    }

private:
    const Archive& archive_;
    name_rules rules_;
    std::wstring directory_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Archive> archive = archive_from_input(data, size);
    if (!archive)
        return 0;
    check_every_proposal(*archive);
    // Both rule sets, whichever the build uses: the fuzzers run where Windows' rules are not
    // the native ones.
    for (const name_rules rules : {name_rules::posix, name_rules::windows}) {
        checking_visitor visitor(*archive, rules);
        try {
            walk_tree(*archive, nullptr, visitor, rules);
        } catch (const std::runtime_error&) {
            // Refusing a name, a damaged list or a loop with a message is a correct answer.
        }
    }
    return 0;
}
