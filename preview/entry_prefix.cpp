// Reading an entry's first bytes: a copy of the stored bytes, a whole entry inflated in one
// pass, or a streaming inflate that stops once it has enough.
#include "preview/entry_prefix.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "archive/content_bounds.h"
#include "archive/content_decoder.h"
#include "archive/entry_content.h"
#include "archive/piecewise_decoder.h"
#include "extract/write_entry.h"

namespace preview {

namespace {

// Packed bytes are read this much at a time, so a large entry never lies in memory whole.
constexpr std::uint32_t packed_window = 65536;
// Inflated bytes are made this much at a time between looks at the stop request.
constexpr std::size_t output_step = 1u << 20;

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
    const std::shared_ptr<File> file = archive.file_of(item);
    if (!where || !file)
        return prefix_of_content(archive, item, limit, item_path);

    const std::uint32_t wanted = std::min(where->size, limit);
    std::vector<unsigned char> bytes;
    if (wanted == 0)
        return bytes;
    if (where->stored()) {
        const shared_bytes mapped = file->map(where->offset, wanted);
        if (!mapped || mapped->length() != wanted) {
            if (archive_changed(file))
                throw_changed(item_path);
            throw std::runtime_error("Could not read the content of " + item_path);
        }
        bytes.assign(mapped->begin, mapped->end);
    } else if (wanted == where->size && where->packed_size <= whole_stream_limit &&
               size_claim_believed(where->storage(), where->packed_size, where->size)) {
        // The whole entry is wanted: the fast decoder inflates it in one pass, as extraction
        // does, at twice the speed of the streaming one.
        if (stop.stop_requested())
            return {};
        bytes.resize(wanted);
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
        // The bytes grow with what the stream makes, never with what the record claims.
        std::vector<unsigned char> packed(packed_window);
        packed_input input(*file, where->offset, where->packed_size, packed.data(), packed_window);
        const std::unique_ptr<piecewise_decoder> decoder = make_content_pipe(where->storage(), wanted);
        std::size_t made = 0;
        while (!decoder->complete()) {
            if (stop.stop_requested())
                return {};
            bytes.resize(std::min<std::size_t>(wanted, made + output_step));
            const std::size_t room = bytes.size() - made;
            const std::size_t got = decode_into(*decoder, input, bytes.data() + made, room);
            made += got;
            if (got < room)
                break; // the stream broke or ended short, or its packed bytes ran out
        }
        if (archive_changed(file))
            throw_changed(item_path);
        if (!decoder->complete())
            throw std::runtime_error("Could not fully decompress data of " + item_path);
    }
    if (archive_changed(file))
        throw_changed(item_path);
    return bytes;
}

} // namespace preview
