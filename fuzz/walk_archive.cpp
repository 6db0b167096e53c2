// The bounded walk shared by the archive fuzz target and its corpus replay, and the opening of
// a fuzzer's bytes that every target shares.
#include "fuzz/walk_archive.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "io/memory_file.h"

namespace {

// Folds names, paths, properties, raw file blocks and contents into one 64-bit sum.
// archive_from_input makes the archive or gives null; walk_archive then goes breadth first from
// the null handle and passes each file it visits to read_content, which draws on one content
// budget for the whole walk. A std::runtime_error while opening counts as a normal refusal,
// whereas a std::logic_error thrown here marks a broken promise of the archive code and leaves the
// walk uncaught.
std::uint64_t mix(std::uint64_t sum, const void* begin, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(begin);
    for (std::size_t i = 0; i < length; ++i)
        sum = sum * 131 + p[i];
    return sum;
}

// Gives 0 for a file that is skipped and 1 for one whose opening is refused; `budget` belongs to
// the caller and shrinks across calls.
std::uint64_t read_content(const Archive& archive, const void* file, const walk_limits& limits,
                           std::uint64_t& budget)
{
    const auto size = archive.property(file, file_property::size);
    const auto packed = archive.property(file, file_property::packed_size);
    if (!size || !packed)
        return 0;
    // Only entries whose two sizes differ meet this limit: by default 300000 bytes packed to 1000
    // are skipped, while 300000 packed to 300000 go on to the budget check.
    if (*size != *packed && *size > limits.max_inflated)
        return 0;
    if (*size > budget)
        return 0;
    // Cannot wrap after the check above, and is charged before opening, so entries that fail to
    // open use up budget too.
    budget -= *size;

    const std::optional<entry_location> where = archive.locate(file);
    if (!where)
        throw std::logic_error("a file record has no location");
    std::shared_ptr<File> content;
    try {
        content = archive.open_file(file);
    } catch (const std::runtime_error&) {
        return 1; // "Could not fully decompress data" and the like are ordinary answers
    }
    if (where->encrypted)
        throw std::logic_error("encrypted content was opened");
    if (!content)
        throw std::logic_error("a file record gave no content");
    if (content->size() != *size)
        throw std::logic_error("content length differs from the record's size");

    std::uint64_t sum = 0;
    for (std::uint64_t at = 0; at < content->size();) {
        // The minimum is taken in 64 bits and is at most `chunk`, so the cast loses nothing: by
        // default 1500000 bytes go as 1048576 and then 451424.
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(limits.chunk, content->size() - at));
        shared_bytes bytes = content->map(at, length);
        if (!bytes)
            break; // data past the end of the archive: every later chunk lies further out
        if (bytes->length() != length)
            throw std::logic_error("a mapped range has the wrong length");
        sum = mix(sum, bytes->begin, bytes->length());
        at += length;
    }
    return sum;
}

} // namespace

std::uint64_t walk_archive(const Archive& archive, const walk_limits& limits)
{
    const archive_info info = archive.info();
    std::uint64_t sum = mix(0, info.name.data(), info.name.size());
    std::uint64_t budget = limits.max_content;
    std::size_t visited = 0;
    std::deque<const void*> queue{nullptr};
    while (!queue.empty() && visited < limits.max_items) {
        const void* item = queue.front();
        queue.pop_front();
        ++visited;

        const range<const char*> name = archive.name(item);
        sum = mix(sum, name.begin, name.length());
        if (const char* path = archive.directory_path(item))
            sum = mix(sum, path, std::char_traits<char>::length(path));

        const item_range files = archive.files(item);
        // Files count against the same bound as directories, so one huge directory cannot outrun
        // it.
        for (std::uint32_t i = 0; i < files.count && visited < limits.max_items; ++i, ++visited) {
            const void* file = files.at(i);
            const range<const char*> file_name = archive.name(file);
            sum = mix(sum, file_name.begin, file_name.length());
            for (std::uint32_t kind = 0; kind <= 4; ++kind)
                if (auto value = archive.property(file, static_cast<file_property>(kind)))
                    sum += *value;
            const range<const unsigned char*> block = archive.file_block(file);
            sum = mix(sum, block.begin, block.length());
            sum += read_content(archive, file, limits, budget);
        }

        const item_range dirs = archive.directories(item);
        // Bounds the queue's own memory; handles seen before are queued again, so a cycle ends
        // only through max_items.
        for (std::uint32_t i = 0; i < dirs.count && queue.size() < limits.max_items; ++i)
            queue.push_back(dirs.at(i));
    }
    return sum;
}

std::shared_ptr<Archive> archive_from_input(const std::uint8_t* data, std::size_t size)
{
    try {
        return open_archive(make_memory_file(std::vector<unsigned char>(data, data + size)));
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}
