// The directory run: the shared breadth-first walk, with directories made and files written.
#include "extract/extract_directory.h"

#include "extract/disk_output.h"
#include "extract/tree_walk.h"
#include "extract/write_entry.h"

namespace {

// Recreates each directory as the walk reaches it and writes its files, reporting each step.
class extraction_visitor final : public tree_visitor {
public:
    extraction_visitor(const Archive& archive, std::string destination,
                       const std::string& item_name_for_messages, extract_progress& progress)
        : archive_(archive), destination_(std::move(destination)),
          item_name_for_messages_(item_name_for_messages), progress_(progress)
    {
        progress_.range(static_cast<int>(total_));
    }

    void directory(const void*, const std::string& path, const std::wstring& shown,
                   const item_range& dirs, const item_range& files) override
    {
        progress_.status(shown.empty() ? std::wstring(L"<root>") : shown);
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
        progress_.status(shown);
        progress_.value(++done_);
        progress_.yield();

        const std::uint64_t bytes =
            write_entry_to_file(archive_, item, destination_ + path, item_name_for_messages_);
        counts.bytes += bytes;
        ++counts.files;
        progress_.written(bytes);
    }

    extract_counts counts;

private:
    const Archive& archive_;
    std::string destination_; // ends in '/' unless empty
    const std::string& item_name_for_messages_;
    extract_progress& progress_;
    std::int64_t total_ = 1;
    int done_ = 0;
};

} // namespace

extract_counts extract_directory(const Archive& archive, const void* item, std::string destination,
                                 const std::string& item_name_for_messages,
                                 extract_progress& progress)
{
    if (!destination.empty()) {
        if (destination.back() == '\\')
            destination.back() = '/';
        else if (destination.back() != '/')
            destination.push_back('/');
    }
    extraction_visitor visitor(archive, std::move(destination), item_name_for_messages, progress);
    walk_tree(archive, item, visitor);
    return visitor.counts;
}
