// tarnwick-cli cat: one file's content on standard output, byte for byte.
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "cli/archive_path.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "extract/write_entry.h"

int run_cat(const Archive& archive, const std::string& path, unsigned /*jobs*/)
{
    const found_item found = find_item(archive, path);
    if (!found.is_file)
        throw std::runtime_error("Not a file in the archive: " + path);
    flush_out(); // nothing buffered may land after the content
    write_entry_to_descriptor(archive, found.item, STDOUT_FILENO, "standard output",
                              normalized_path(path));
    return 0;
}
