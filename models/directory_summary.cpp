// Counting and describing one directory's contents for the status bar.
#include "models/directory_summary.h"

#include <unordered_set>
#include <vector>

#include "archive/hierarchy_guard.h"
#include "models/file_list_format.h"

// Adds up file counts and sizes read from an archive and turns them into one line of text. The
// direct summary takes its counts from the two ranges and reads two properties per file. The total
// below a directory instead walks a stack of pending directories, with a set of keys barring
// second visits and a budget bounding the steps. Formatting works from a filled summary alone and
// needs no archive.
directory_summary summarize_directory(const Archive& archive, const void* directory)
{
    directory_summary summary;
    const item_range files = archive.files(directory);
    summary.files = files.count;
    summary.directories = archive.directories(directory).count;
    for (std::uint32_t i = 0; i < files.count; ++i) {
        const void* file = files.at(i);
        summary.size += archive.property(file, file_property::size).value_or(0);
        summary.packed_size += archive.property(file, file_property::packed_size).value_or(0);
    }
    return summary;
}

namespace {

// Mixes all four parts of the key, so directories that share a first file but differ in their
// counts still tend to fall in different buckets.
struct key_hash {
    std::size_t operator()(const directory_key& key) const
    {
        const std::hash<const void*> pointer;
        std::size_t h = pointer(key.first_directory);
        h = h * 31 + pointer(key.first_file);
        h = h * 31 + key.directory_count;
        return h * 31 + key.file_count;
    }
};

} // namespace

subtree_totals total_below(const Archive& archive, const void* directory)
{
    subtree_totals totals;
    if (directory == corrupt_item)
        return totals;
    // Each directory is counted once however many parents list it, which also ends a loop
    // without a climb through the ancestors: linear in what the archive holds, however deep.
    std::unordered_set<directory_key, key_hash> seen{key_of(archive, directory)};
    std::vector<const void*> pending{directory};
    std::int64_t budget = item_limit(archive);
    while (!pending.empty() && budget > 0) {
        const void* item = pending.back();
        pending.pop_back();
        const item_range files = archive.files(item);
        // The loop header charges the budget, so an entry skipped as corrupt costs a step too.
        // With 5 left and 8 files, five are looked at and the whole walk ends.
        for (std::uint32_t i = 0; i < files.count && budget > 0; ++i, --budget) {
            const void* file = files.at(i);
            if (file == corrupt_item)
                continue;
            ++totals.files;
            totals.size += archive.property(file, file_property::size).value_or(0);
            totals.packed_size += archive.property(file, file_property::packed_size).value_or(0);
        }
        // Sub-directories draw on the same budget as files, so neither long lists nor many
        // directories can stretch the walk.
        const item_range dirs = archive.directories(item);
        for (std::uint32_t i = 0; i < dirs.count && budget > 0; ++i, --budget) {
            const void* sub = dirs.at(i);
            if (sub != corrupt_item && seen.insert(key_of(archive, sub)).second)
                pending.push_back(sub);
        }
    }
    return totals;
}

std::string format_directory_summary(const directory_summary& summary)
{
    // Zero takes the plural word, since only exactly 1 is singular.
    const auto counted = [](std::uint64_t n, const char* one, const char* many) {
        return format_count(n) + " " + (n == 1 ? one : many);
    };
    // The exact count beside the rounded one, where they differ.
    const std::string exact = summary.size >= 1024
                                  ? " (" + format_exact_bytes(summary.size) + ")"
                                  : std::string();
    return counted(summary.files, "file", "files") + ", " +
           counted(summary.directories, "sub-directory", "sub-directories") + ": " +
           format_byte_size(summary.size) + exact + ", " + format_byte_size(summary.packed_size) +
           " packed";
}
