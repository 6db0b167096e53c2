// The one rule for names taken from an archive that become parts of paths on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// False for names that would leave or reuse the directory they are joined to: empty, ".",
// "..", and anything holding '/', '\' or a NUL.
bool is_single_path_component(std::wstring_view name);

// The name itself when it is a single path component; otherwise a placeholder that is one and
// still shows what the name was: every '/', '\' and NUL becomes '_', and a name that is then
// empty, "." or ".." becomes as many '_' (at least one). Unusable names are replaced, never
// dropped, so that every archive item keeps a name of its own on disk.
//
// Everything that proposes or creates a path from archive names goes through this: the extract
// dialog's proposal and the command-line tool's output name for one file, and whatever else
// comes to make paths from them. The extraction run of a directory instead refuses an unusable
// name with an error, so that what it writes is always the archive's own tree.
std::wstring safe_path_component(std::wstring_view name);

// An archive directory path ('/' or '\' between components) as a relative disk path: empty
// components are left out (they are separators, not names) and every other one goes through
// safe_path_component; components are joined with '/', with none leading or trailing.
std::wstring safe_relative_path(std::wstring_view archive_path);

// Where the extract dialog proposes to put an item: `base` (a directory ending in '/', or
// empty), then the item's archive directory path and, for a file, its name, all made safe.
// A directory's proposal ends in '/' unless it is the base itself.
std::wstring proposed_destination(std::wstring_view base, std::wstring_view directory_path,
                                  std::optional<std::wstring_view> file_name);

// True when `path` is `base` (ending in '/') followed by nothing but single path components
// joined with '/', with at most one '/' at the end: a path that cannot reach outside `base`.
bool lies_inside(std::wstring_view base, std::wstring_view path);
