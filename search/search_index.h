// Every file of an archive, under every entry point, linked to its directory, ready to be searched.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

// The index reads names from `archive`, which must outlive it.
// Built once per archive and then only read, so any number of threads may search it at once.
// Files are in the order `tarnwick-cli list` prints them: entry points in the archive's order,
// each walked breadth-first, a directory's files before its sub-directories.
//
// A path is never stored: each directory links to its parent and names its own component, and
// a full path is put together when asked for. Names are kept folded (lower case) for matching,
// each stored name once however many records point at it; what is shown comes from the archive.
// Memory is a fixed record per file and per directory plus the folded names, and those are
// capped at a few times the archive's own tables (names beyond the cap are folded when used).
class search_index {
public:
    static constexpr std::uint32_t no_directory = ~std::uint32_t{0};

    struct directory {
        const void* item;      // the entry point or directory handle
        std::uint32_t parent;  // index of the directory it was listed in; none for an entry point
        std::uint32_t name;    // the folded name, see folded_directory_name
    };

    // Walks the whole archive. A damaged list is left out, a directory that stands for one of
    // its ancestors is not entered again, and a hierarchy that lists far more items than the
    // archive holds records is cut short: searching never loops or runs away. When `cancel`
    // becomes true the walk stops early and the index holds what was reached.
    explicit search_index(const Archive& archive, const std::atomic<bool>* cancel = nullptr);

    std::size_t size() const { return files_.size(); }
    const void* item(std::size_t file) const { return files_[file].item; }
    std::uint32_t directory_of(std::size_t file) const { return files_[file].directory; }
    const directory& directory_at(std::uint32_t index) const { return directories_[index]; }
    std::size_t directory_count() const { return directories_.size(); }

    // The file's name in lower case, UTF-8. Points into the index, or into `scratch` for a
    // name that was not kept.
    std::string_view folded_name(std::size_t file, std::string& scratch) const
    {
        return folded(files_[file].name, files_[file].item, scratch);
    }
    // The directory's (or entry point's) own name in lower case, UTF-8.
    std::string_view folded_directory_name(std::uint32_t index, std::string& scratch) const
    {
        return folded(directories_[index].name, directories_[index].item, scratch);
    }
    // The file's name as shown, UTF-8.
    std::string name(std::size_t file) const;
    // Entry point, directories and name joined with '/', UTF-8; put together from the parent
    // links, in time linear in its length.
    std::string path(std::size_t file) const;

    // Directory handles from the entry point down to the file's own directory.
    std::vector<const void*> directory_chain(std::size_t file) const;

    // The file's position in the index, or size() when the index does not hold it.
    std::size_t find(const void* item) const;

    const Archive& archive() const { return archive_; }

private:
    struct file {
        const void* item;
        std::uint32_t directory;
        std::uint32_t name;
    };
    // A folded name kept in names_; a name beyond the cap has no text here.
    struct folded_text_at {
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::uint32_t not_kept = ~std::uint32_t{0};

    std::string_view folded(std::uint32_t name, const void* item, std::string& scratch) const;

    const Archive& archive_;
    std::vector<directory> directories_;
    std::vector<file> files_;
    std::vector<folded_text_at> folded_names_;
    std::string names_;

    friend class search_index_builder;
};

// Lower case for matching: each character through towlower (the current locale's rules), then
// UTF-8.
std::string folded_text(std::wstring_view text);
