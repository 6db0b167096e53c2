// The breadth-first walk of an archive hierarchy that extraction and listing share.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "extract/path_component.h"

// The kinds of damage the walk finds in a hierarchy.
enum class walk_damage {
    corrupt_list,  // a list whose index range lies outside its table (or its marker as start)
    loop,          // a directory that stands for one of its own ancestors
    unusable_name, // a name that is not a single path component
    too_large,     // far more items listed than the archive holds records
};

class tree_visitor {
public:
    virtual ~tree_visitor() = default;

    // A directory taken from the queue, before its files. `path` is relative to the start of
    // the walk, UTF-8 components joined with '/' and ending in '/' ("" for the start itself);
    // `shown` is its stored archive path with '/' separators ("" for an entry point or root).
    virtual void directory(const void* item, const std::string& path, const std::wstring& shown,
                           const item_range& dirs, const item_range& files) = 0;
    // A visitor that has no use for a directory's `path` gets "" there: the walk then puts
    // a path together only for a directory that holds files, and its cost follows what the
    // visitor is given rather than the square of the depth.
    virtual bool wants_directory_paths() const { return true; }
    // Asked of each directory before directory() with its lists: a visitor that needs the path
    // only now and then (to name a finding) says so here, and the walk's cost stays linear.
    virtual bool wants_path_of(const void* /*item*/, const item_range& /*dirs*/,
                               const item_range& /*files*/)
    {
        return wants_directory_paths();
    }
    // One file of the directory last announced; `path` and `shown` end with its name.
    virtual void file(const void* item, const std::string& path, const std::wstring& shown) = 0;
    // Damage met on the way. `path` is walk-relative like file()'s: the item itself for an
    // unusable name or a loop, the directory holding it for a corrupt list (ending in '/', ""
    // for the start). The default throws `message`, ending the walk: what extraction wants. A
    // visitor that returns instead lets the walk go on: a corrupt list or a loop is skipped, an
    // unusable name is replaced by its safe_path_component, and too_large ends the walk.
    virtual void damaged(walk_damage kind, const std::string& path, const std::string& message);
};

// Visits `start` (a directory, an entry point, or null for the archive root) and everything
// below it: all files of a directory before any of its sub-directories, sub-directories in the
// order they were queued. Names become path components through name_text. Damage (a name that
// is not a single path component, a damaged list or its marker as `start`, a hierarchy that
// loops, or one that lists far more items than the archive holds records) goes to
// visitor.damaged, which by default throws std::runtime_error. The components of the paths
// are the names on disk that `rules` give (names_on_disk::in_directory): under Windows' rules
// a name the system cannot hold is made safe and one that meets another of its directory
// there is numbered, rather than refused, since the archive itself is sound.
void walk_tree(const Archive& archive, const void* start, tree_visitor& visitor,
               name_rules rules = native_name_rules);
