// Fuzz target: entries inflated ahead on worker threads must be exactly what the writer's own
// open gives, bytes or message, in the order the walk reaches them, whatever the archive holds.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/content_buffers.h"
#include "archive/name_text.h"
#include "extract/inflate_ahead.h"
#include "extract/tree_walk.h"
#include "extract/write_entry.h"
#include "fuzz/walk_archive.h"

namespace {

// Claimed sizes drive allocations; a few entries of modest size show any disagreement.
constexpr std::uint32_t largest_entry = 1u << 20;
constexpr std::size_t most_files = 64;

class listing_visitor final : public tree_visitor {
public:
    explicit listing_visitor(const Archive& archive) : archive_(archive) {}

    void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                   const item_range&) override
    {
    }
    void file(const void* item, const std::string&, const std::wstring& shown) override
    {
        const std::optional<entry_location> where = archive_.locate(item);
        if (files.size() < most_files && (!where || where->size <= largest_entry)) {
            files.push_back(item);
            paths.push_back(native_path_text(shown));
        }
    }

    std::vector<const void*> files;
    std::vector<std::string> paths;

private:
    const Archive& archive_;
};

std::string outcome(const std::function<std::shared_ptr<File>()>& open)
{
    try {
        const std::shared_ptr<File> content = open();
        const std::uint64_t size = content->size();
        if (size == 0)
            return "content:";
        const shared_bytes bytes = content->map(0, static_cast<std::uint32_t>(size));
        if (!bytes)
            return "unmappable";
        return "content:" + std::string(bytes->begin, bytes->end);
    } catch (const std::runtime_error& error) {
        return std::string("error:") + error.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Archive> archive = archive_from_input(data, size);
    if (!archive)
        return 0;
    listing_visitor list(*archive);
    try {
        walk_tree(*archive, nullptr, list);
    } catch (const std::runtime_error&) {
        // The files before a refused name are still a run's files.
    }
    // A small pool, so that blocks holding an earlier entry's bytes are handed out again.
    content_buffers buffers(1u << 20);
    inflate_ahead ahead(*archive, list.files, 2, buffers);
    for (std::size_t i = 0; i < list.files.size(); ++i) {
        const void* item = list.files[i];
        const std::string& path = list.paths[i];
        const std::string parallel = outcome([&] {
            // What the writer does with what was prepared.
            const prepared_content prepared = ahead.take(item);
            return prepared.bytes ? prepared.bytes : open_entry(*archive, item, path);
        });
        const std::string direct = outcome([&] { return open_entry(*archive, item, path); });
        if (parallel != direct)
            std::abort();
    }
    return 0;
}
