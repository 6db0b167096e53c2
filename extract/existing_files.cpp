// Replace, skip or number: the name a new file gets beside what is already there.
#include "extract/existing_files.h"

#include "archive/name_text.h"
#include "extract/path_component.h"

bool existing_file(const output_directory& directory, const std::string& name)
{
    const entry_kind kind = directory.status(name, false).kind;
    return kind == entry_kind::regular || kind == entry_kind::symbolic_link;
}

std::optional<std::string> name_for_new_file(const output_directory& directory,
                                             const std::string& name, existing_files policy)
{
    // Replacing needs no look: the write checks what it replaces.
    if (policy == existing_files::replace)
        return name;
    if (!existing_file(directory, name))
        return name;
    if (policy == existing_files::skip)
        return std::nullopt;
    const auto taken = [&](const std::string& candidate) {
        return directory.status(candidate, false).kind != entry_kind::missing;
    };
    const std::wstring wide = name_text(name);
    // Each number is tried once, so a directory holding "a (2)" to "a (999)" costs a look each,
    // never more; a directory cannot hold more names than this.
    for (std::size_t n = 2;; ++n) {
        std::string numbered = native_path_text(numbered_name(wide, n));
        if (!taken(numbered))
            return numbered;
    }
}
