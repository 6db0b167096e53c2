// Reading an entry's first bytes: a copy of the stored bytes, a whole entry inflated in one
// pass, or a streaming inflate that stops once it has enough.
#include "preview/entry_prefix.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "archive/content_decoder.h"
#include "extract/write_entry.h"

namespace preview {

namespace {

// Packed bytes are mapped this much at a time, so a large entry never lies mapped whole.
constexpr std::uint32_t packed_window = 65536;
// A whole entry with at most this many packed bytes is read at once and inflated in one pass.
constexpr std::uint32_t whole_packed_limit = 16u << 20;

bool archive_changed(const std::shared_ptr<File>& file)
{
    return file && file->changed_on_disk();
}

[[noreturn]] void throw_changed(const std::string& item_path)
{
    throw std::runtime_error("The archive changed on disk while " + item_path + " was read");
}

// Items the archive cannot locate still have content through open_entry.
std::vector<unsigned char> prefix_of_content(const Archive& archive, const void* item,
                                             std::uint32_t limit, const std::string& item_path)
{
    const std::shared_ptr<File> content = open_entry(archive, item, item_path);
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(content->size(), limit));
    std::vector<unsigned char> bytes;
    if (length == 0)
        return bytes;
    const shared_bytes mapped = content->map(0, length);
    if (!mapped || mapped->length() != length)
        throw std::runtime_error("Could not read the content of " + item_path);
    bytes.assign(mapped->begin, mapped->end);
    return bytes;
}

} // namespace

std::vector<unsigned char> read_entry_prefix(const Archive& archive, const void* item,
                                             std::uint32_t limit, const std::string& item_path,
                                             std::stop_token stop)
{
    require_file_content(archive, item, item_path);
    const std::optional<entry_location> where = archive.locate(item);
    const std::shared_ptr<File> file = archive.archive_file();
    if (!where || !file)
        return prefix_of_content(archive, item, limit, item_path);

    const std::uint32_t wanted = std::min(where->size, limit);
    std::vector<unsigned char> bytes(wanted);
    if (wanted == 0)
        return bytes;
    if (where->stored()) {
        const shared_bytes mapped = file->map(where->offset, wanted);
        if (!mapped || mapped->length() != wanted) {
            if (archive_changed(file))
                throw_changed(item_path);
            throw std::runtime_error("Could not read the content of " + item_path);
        }
        std::copy(mapped->begin, mapped->end, bytes.begin());
    } else if (wanted == where->size && where->packed_size <= whole_packed_limit) {
        // The whole entry is wanted: the fast decoder inflates it in one pass, as extraction
        // does, at twice the speed of the streaming one.
        if (stop.stop_requested())
            return {};
        std::unique_ptr<unsigned char[]> packed(new unsigned char[where->packed_size]);
        const bool read = file->read(where->offset, where->packed_size, packed.get());
        const bool inflated = read && decode_exactly(where->storage(), packed.get(),
                                                     where->packed_size, bytes.data(),
                                                     bytes.size());
        if (archive_changed(file))
            throw_changed(item_path);
        if (!inflated)
            throw std::runtime_error("Could not fully decompress data of " + item_path);
    } else {
        content_inflater inflater(where->storage(), bytes.data(), bytes.size());
        std::uint32_t fed = 0;
        bool more = true;
        while (more && fed < where->packed_size) {
            if (stop.stop_requested())
                return {};
            const std::uint32_t length = std::min(packed_window, where->packed_size - fed);
            const shared_bytes window = file->map(where->offset + fed, length);
            if (!window)
                break; // like a stream cut short
            more = inflater.feed(window->begin, window->length());
            fed += length;
        }
        if (archive_changed(file))
            throw_changed(item_path);
        if (!inflater.complete())
            throw std::runtime_error("Could not fully decompress data of " + item_path);
    }
    if (archive_changed(file))
        throw_changed(item_path);
    return bytes;
}

} // namespace preview
