// Walking the shown archive down a path, one name at a time.
#include "app/go_to_path.h"

#include <string_view>
#include <vector>

#include "app/go_to_file.h"
#include "archive/child_named.h"
#include "archive/name_text.h"
#include "merged/merged_archive.h"

namespace {

// The path inside the merged hierarchy: what follows the member's own path and ": ". Every
// member shares the one hierarchy, so the path leads to the copy the list shows.
std::string_view inside_member(const MergedArchive& merged, std::string_view path)
{
    for (std::size_t i = 0; i < merged.member_count(); ++i) {
        const std::string prefix = merged.member(i).relative_path + ": ";
        if (path.starts_with(prefix))
            return path.substr(prefix.size());
    }
    return {};
}

} // namespace

bool GoToPath(const BrowserParts& parts, const std::string& full_path)
{
    const std::shared_ptr<Archive> archive = parts.treeModel.GetArchive();
    if (!archive)
        return false;
    std::string_view path = full_path;
    if (const auto* merged = dynamic_cast<const MergedArchive*>(archive.get()))
        path = inside_member(*merged, path);

    std::vector<const void*> chain;
    const void* file = nullptr;
    const void* at = nullptr; // the root, whose directories are the entry points
    while (!path.empty() && file == nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (const void* dir = child_named(*archive, archive->directories(at), name)) {
            chain.push_back(at = dir);
        } else {
            // A file only at the end: a name below one is a directory of the same name.
            if (path.empty() && at != nullptr)
                file = child_named(*archive, archive->files(at), name);
            break;
        }
    }
    return GoToFile(parts, chain, file);
}
