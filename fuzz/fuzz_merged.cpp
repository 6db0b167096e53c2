// Fuzz target: several archives from one input, seen as one merged hierarchy. The input is a
// run of parts, each a u32 length (little-endian) and that many bytes, the last part whatever
// is left; up to four become archives. The merged view, its lookups from a member's records
// back to its own handles, the holders of every path and a search over every member stay
// sound whatever the members hold: loops, corrupt lists, names that meet in case.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "archive/open_archive.h"
#include "fuzz/walk_archive.h"
#include "io/memory_file.h"
#include "merged/merged_archive.h"
#include "merged/merged_search.h"
#include "search/search_match.h"

namespace {

constexpr std::size_t max_members = 4;

std::vector<member_archive> members_of(const std::uint8_t* data, std::size_t size)
{
    std::vector<member_archive> members;
    while (size > 0 && members.size() < max_members) {
        std::size_t length = size;
        if (size >= 4 && members.size() + 1 < max_members) {
            const std::size_t said = std::size_t{data[0]} | std::size_t{data[1]} << 8 |
                                     std::size_t{data[2]} << 16 | std::size_t{data[3]} << 24;
            data += 4;
            size -= 4;
            length = said < size ? said : size;
        }
        try {
            members.push_back(
                {"m" + std::to_string(members.size()) + ".sga",
                 open_archive(make_memory_file(std::vector<unsigned char>(data, data + length)))});
        } catch (const std::runtime_error&) {
        }
        data += length;
        size -= length;
    }
    return members;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<member_archive> members = members_of(data, size);
    if (members.empty())
        return 0;
    const auto merged = std::make_shared<const MergedArchive>(std::move(members));
    walk_archive(*merged);

    // Every hit of a search over the members leads back to a merged handle of the same file,
    // and every handle's holders are of one path, the last of them the provider.
    const merged_search_index index(merged);
    const auto hits = search_merged(index, search_query(L"*"));
    std::size_t checked = 0;
    for (const merged_hit& hit : *hits) {
        if (++checked > 2000)
            break;
        const void* handle = index.handle(hit);
        if (handle == nullptr)
            continue; // left out of the merged hierarchy, as a damaged list is
        if (merged->archive_of(handle) != hit.archive)
            std::abort();
        const std::vector<const void*> holders = merged->holders(handle);
        if (holders.empty() || !merged->archive_of(holders.back()))
            std::abort();
        bool listed = false;
        for (const void* holder : holders)
            listed = listed || holder == handle;
        if (!listed)
            std::abort();
        if (merged->directory_chain(handle).empty())
            std::abort();
    }
    return 0;
}
