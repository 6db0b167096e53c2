// The one rule for names taken from an archive that become parts of paths on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Which file systems a name on disk must suit. Every platform's: no separator, NUL, "." or
// "..". Windows' besides: no device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, also with an
// extension), none of < > : " | ? * or the control characters, no trailing dot or space (the
// system strips them), and names that differ only in case are one name. The rules are pure,
// so both sets are tested everywhere; each build uses its own platform's by default.
enum class name_rules { posix, windows };
#ifdef _WIN32
inline constexpr name_rules native_name_rules = name_rules::windows;
#else
inline constexpr name_rules native_name_rules = name_rules::posix;
#endif

// False for names that would leave or reuse the directory they are joined to: empty, ".",
// "..", and anything holding '/', '\' or a NUL.
bool is_single_path_component(std::wstring_view name);

// The name itself when it is a single path component; otherwise a placeholder that is one and
// still shows what the name was: every '/', '\' and NUL becomes '_', and a name that is then
// empty, "." or ".." becomes as many '_' (at least one). Unusable names are replaced, never
// dropped, so that every archive item keeps a name of its own on disk.
//
// Under Windows' rules also every character of < > : " | ? * and every control character
// becomes '_', so does each trailing dot or space (".." and "..." become "__" and "___"), and
// a device name gets a leading '_' ("_CON", "_aux.txt"): a name that is usable there is kept.
//
// Everything that proposes or creates a path from archive names goes through this: the extract
// dialog's proposal and the command-line tool's output name for one file, and whatever else
// comes to make paths from them. The extraction run of a directory instead refuses a name that
// is not a single path component with an error, so that what it writes is always the archive's
// own tree; a name that only Windows cannot hold it writes under this safe name.
std::wstring safe_path_component(std::wstring_view name, name_rules rules = native_name_rules);

// What the file system compares when it looks for `name` in a directory: the name itself, or
// under Windows' rules its lower case (lower_case, one character at a time, the same in every
// locale), so that "Data" and "DATA" give one key.
std::wstring name_key(std::wstring_view name, name_rules rules = native_name_rules);

// `name` with " (n)" before its extension ("a.dds" becomes "a (2).dds"; a leading dot starts
// no extension: ".hidden (2)"). Where that would pass the limit of one name (255 bytes of
// UTF-8), the part before the extension is shortened, never inside a character.
std::wstring numbered_name(const std::wstring& name, std::size_t n);

// The names that the items of one directory get on disk, from their archive names: each made
// safe, and one that would meet a name given before under the file system's comparison
// (name_key) numbered by numbered_name with the lowest number still free. The cost is linear
// in the number of names, however many of them meet.
class names_on_disk {
public:
    explicit names_on_disk(name_rules rules = native_name_rules) : rules_(rules) {}

    // A name of its own for another item: files side by side, which may share a name because
    // they come from different directories, each get one.
    std::wstring unique(std::wstring_view name);

    // The name of an item of a directory that the extraction run recreates. Under Windows'
    // rules: a name the directory listed before gets what it got then (the archive lists the
    // same item twice, as on any platform), another that meets it only once made safe or
    // folded is numbered. Under the other rules the safe name alone, as the names are on disk.
    std::wstring in_directory(std::wstring_view name);

private:
    name_rules rules_;
    std::unordered_set<std::wstring> taken_;                  // keys of the names given
    std::unordered_map<std::wstring, std::size_t> next_;      // the first number to try per key
    std::unordered_map<std::wstring, std::wstring> given_;    // archive name to name on disk
};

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
