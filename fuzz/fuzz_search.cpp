// Fuzz target: the search index walks every entry point of any archive, and what it gives (paths,
// directory chains, matches, side-by-side output names) stays sound whatever the archive holds.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/name_text.h"
#include "extract/extract_files.h"
#include "extract/path_component.h"
#include "fuzz/walk_archive.h"
#include "search/search_index.h"
#include "search/search_match.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Archive> archive = archive_from_input(data, size);
    if (!archive)
        return 0;
    const search_index index(*archive);

    std::vector<chosen_file> files;
    for (std::size_t i = 0; i < index.size() && i < 2000; ++i) {
        if (index.item(i) == nullptr || index.item(i) == corrupt_item)
            std::abort();
        if (index.directory_chain(i).empty() || index.find(index.item(i)) > i)
            std::abort();
        files.push_back({index.item(i), index.path(i)});
    }
    // Every name written side by side is one path component, and no two are the same.
    std::set<std::wstring> seen;
    for (const std::wstring& name : side_by_side_names(*archive, files))
        if (!is_single_path_component(name) || !seen.insert(name).second)
            std::abort();

    // Queries: fixed ones and one made of the input's own bytes; hits are in index order.
    std::vector<std::wstring> texts{L"a", L"*", L"*a?", L"a/", L"/", L"?"};
    texts.push_back(name_text(std::string_view(reinterpret_cast<const char*>(data),
                                               size < 12 ? size : 12)));
    for (const std::wstring& text : texts) {
        const auto hits = search_files(index, search_query(text));
        for (std::size_t i = 1; i < hits->size(); ++i)
            if ((*hits)[i - 1] >= (*hits)[i])
                std::abort();
    }
    return 0;
}
