// What an extraction does where a file it is about to write exists already.
#pragma once

#include <optional>
#include <string>

#include "extract/output_directory.h"

enum class existing_files {
    replace,   // the new file takes the name; the old one is gone
    skip,      // the old file stays as it is and the new one is not written
    keep_both, // the old file stays and the new one gets the first free numbered name
};

// The name to write `name` under in `directory` by `policy`: `name` itself where nothing has it
// (or to replace what has), the first free of "NAME (2).EXT", "NAME (3).EXT"... (numbered as
// files side by side are) to keep both, or nothing to skip it. An existing file is a regular
// file or a symbolic link; a directory or a device under the name is no file to keep or
// replace, and the write there fails with its own message whatever the policy.
std::optional<std::string> name_for_new_file(const output_directory& directory,
                                             const std::string& name, existing_files policy);

// Whether `name` in `directory` is an existing file as name_for_new_file counts them.
bool existing_file(const output_directory& directory, const std::string& name);
