// The directory run: the shared breadth-first walk, with directories made and files written.
#include "extract/extract_directory.h"

#include <stdexcept>

#include "archive/name_text.h"
#include "extract/disk_output.h"
#include "extract/tree_walk.h"
#include "extract/write_entry.h"

namespace {

// Recreates each directory as the walk reaches it and writes its files, reporting each step.
class extraction_visitor final : public tree_visitor {
public:
    extraction_visitor(const Archive& archive, std::string destination, extract_progress& progress)
        : archive_(archive), destination_(std::move(destination)), progress_(progress)
    {
        progress_.range(static_cast<int>(total_));
    }

    void directory(const void*, const std::string& path, const std::wstring& shown,
                   const item_range& dirs, const item_range& files) override
    {
        current_ = shown.empty() ? std::wstring(L"<root>") : shown;
        progress_.status(current_);
        // The walk bounds the total well below INT_MAX.
        total_ += std::int64_t{dirs.count} + files.count;
        progress_.range(static_cast<int>(total_));
        progress_.value(++done_);
        progress_.yield();

        const std::string output = destination_ + path;
        if (!directory_exists(output))
            make_directory(output);
        ++counts.directories;
    }

    void file(const void* item, const std::string& path, const std::wstring& shown) override
    {
        current_ = shown;
        progress_.status(shown);
        progress_.value(++done_);
        progress_.yield();

        const std::uint64_t bytes =
            write_entry_to_file(archive_, item, destination_ + path, native_path_text(shown));
        counts.bytes += bytes;
        ++counts.files;
        progress_.written(bytes);
    }

    // The directory or file being worked on, as the user would name it inside the archive.
    const std::wstring& current() const { return current_; }

    extract_counts counts;

private:
    const Archive& archive_;
    std::string destination_; // ends in '/' unless empty
    extract_progress& progress_;
    std::int64_t total_ = 1;
    int done_ = 0;
    std::wstring current_ = L"<root>";
};

bool archive_changed(const Archive& archive)
{
    const std::shared_ptr<File> file = archive.archive_file();
    return file && file->changed_on_disk();
}

} // namespace

extract_counts extract_directory(const Archive& archive, const void* item, std::string destination,
                                 extract_progress& progress)
{
    if (!destination.empty() && destination.back() != '/')
        destination.push_back('/');
    extraction_visitor visitor(archive, std::move(destination), progress);
    // Tables read from pages that vanished read as zeros: whatever the walk made of them (an
    // odd name, an empty list, an early end), the archive's change is what went wrong.
    try {
        walk_tree(archive, item, visitor);
    } catch (const std::runtime_error&) {
        if (!archive_changed(archive))
            throw;
    }
    if (archive_changed(archive))
        throw std::runtime_error("The archive changed on disk while " +
                                 native_path_text(visitor.current()) + " was read");
    return visitor.counts;
}
