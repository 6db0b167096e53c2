// tarnwick-cli cat: one file's content on standard output, byte for byte.
#include <cstdio>
#include <stdexcept>

#include "cli/archive_path.h"
#include "cli/commands.h"
#include "extract/write_entry.h"

int run_cat(const Archive& archive, const std::string& path)
{
    const found_item found = find_item(archive, path);
    if (!found.is_file)
        throw std::runtime_error("Not a file in the archive: " + path);
    std::shared_ptr<File> content = archive.open_file(found.item);
    if (!content)
        throw std::runtime_error("No content for " + path);

    const std::uint64_t size = content->size();
    for (std::uint64_t at = 0; at < size;) {
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(extract_chunk_size, size - at));
        shared_bytes bytes = content->map(at, length);
        if (!bytes)
            throw std::runtime_error("Could not map " + std::to_string(length) + " bytes at " +
                                     std::to_string(at) + " of " + path);
        if (std::fwrite(bytes->begin, 1, length, stdout) != length)
            throw std::runtime_error("Could not write to standard output");
        at += length;
    }
    if (std::fflush(stdout) != 0)
        throw std::runtime_error("Could not write to standard output");
    return 0;
}
