// Reading an entry whole, within a size limit.
#include "cli/entry_bytes.h"

#include <stdexcept>

#include "extract/write_entry.h"

// Maps the entry's content and returns a view of it together with its owner, so the span is valid
// only while `keep` lives.
entry_bytes read_entry_bytes(const Archive& archive, const void* item, const std::string& item_path)
{
    const std::shared_ptr<File> content = open_entry(archive, item, item_path);
    const std::uint64_t size = content->size();
    if (size > max_chunk_file_size)
        throw std::runtime_error(item_path + " is too large to read whole (" +
                                 std::to_string(size) + " bytes)");
    entry_bytes result;
    // An empty entry is a success with an empty span and a null `keep`, so it returns before the
    // null test below.
    if (size == 0)
        return result;
    result.keep = content->map(0, static_cast<std::uint32_t>(size));
    if (!result.keep)
        throw std::runtime_error("Could not read the content of " + item_path);
    result.bytes = {result.keep->begin, result.keep->length()};
    return result;
}
