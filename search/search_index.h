// Every file of an archive, under every entry point, with its path, ready to be searched.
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
// Names are kept folded (lower case) for matching; what is shown comes from the archive.
class search_index {
public:
    static constexpr std::uint32_t no_directory = ~std::uint32_t{0};

    struct directory {
        const void* item;      // the entry point or directory handle
        std::uint32_t parent;  // index of the directory it was listed in; none for an entry point
        std::string path;      // UTF-8, entry point name first, '/' between components, no '/' at the end
        std::string folded;    // `path` in lower case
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

    // The file's name in lower case, UTF-8.
    std::string_view folded_name(std::size_t file) const
    {
        return std::string_view(names_).substr(files_[file].name, name_length(file));
    }
    // The file's name as shown, UTF-8.
    std::string name(std::size_t file) const;
    // Entry point, directories and name joined with '/', UTF-8.
    std::string path(std::size_t file) const;
    // The same path, folded; written into `out` so that a scan needs no allocation per file.
    void folded_path(std::size_t file, std::string& out) const;

    // Directory handles from the entry point down to the file's own directory.
    std::vector<const void*> directory_chain(std::size_t file) const;

    // The file's position in the index, or size() when the index does not hold it.
    std::size_t find(const void* item) const;

    const Archive& archive() const { return archive_; }

private:
    struct file {
        const void* item;
        std::uint32_t directory;
        std::uint32_t name; // offset into names_
    };
    std::size_t name_length(std::size_t f) const
    {
        const std::size_t end = f + 1 < files_.size() ? files_[f + 1].name : names_.size();
        return end - files_[f].name;
    }

    const Archive& archive_;
    std::vector<directory> directories_;
    std::vector<file> files_;
    std::string names_;
};

// Lower case for matching: each character through lower_case (the same in every locale), then
// UTF-8.
std::string folded_text(std::wstring_view text);
