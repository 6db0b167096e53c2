// Many archives as one: an Archive whose hierarchy merges those of its member archives.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "merged/archive_set.h"

// Entry points of the same name merge, and so do directories of the same path, names compared
// ignoring ASCII case (archives made on Windows differ in case for one folder); the first
// archive's spelling shows. A file that several archives hold is provided by the last of them;
// the others stay reachable as handles of their own through holders().
//
// Item handles point at nodes this object owns. A directory is merged when it is first asked
// for (by directories, files or a lookup), so opening costs nothing per file; after that its
// lists never change, and any thread may ask. Damaged lists (corrupt_item) of a member are left
// out, and so is a directory that stands for one of its own ancestors in the same archive.
class MergedArchive final : public Archive {
public:
    // `members` in overriding order; must not be empty. `unopened`: the archives of the same
    // folder that could not be opened, which a test of the whole reports.
    explicit MergedArchive(std::vector<member_archive> members,
                           std::vector<archive_failure> unopened = {});
    ~MergedArchive() override;

    range<const char*> name(const void* item) const override;
    const char* directory_path(const void* item) const override;
    item_range directories(const void* item) const override;
    item_range files(const void* item) const override;
    std::optional<std::uint32_t> property(const void* item, file_property kind) const override;
    range<const unsigned char*> file_block(const void* item) const override;
    std::shared_ptr<File> open_file(const void* item,
                                    content_buffers* buffers = nullptr) const override;
    // Counts are the members' sums; version and offsets are 0, the name empty.
    archive_info info() const override;
    // Offsets point into the file of member(archive_of(item)).
    std::optional<entry_location> locate(const void* item) const override;
    // Many files: none. Readers that need one take the member's, through file_of.
    std::shared_ptr<File> archive_file() const override { return nullptr; }
    // The member's file for a file handle; null for anything else.
    std::shared_ptr<File> file_of(const void* item) const override;
    // Every member's file.
    std::vector<std::shared_ptr<File>> files_read() const override;

    std::size_t member_count() const { return members_.size(); }
    const member_archive& member(std::size_t index) const { return members_[index]; }
    const std::vector<archive_failure>& unopened() const { return unopened_; }

    // For a file handle: the member that holds it; none for anything else.
    std::optional<std::uint32_t> archive_of(const void* item) const;
    // For a file handle: its record as the member's own handle; null for anything else.
    const void* record_of(const void* item) const;
    // Every file handle of the same path as `file`, in member order: the last provides the
    // path, as files() lists it. Empty for anything but a file.
    std::vector<const void*> holders(const void* file) const;
    // True for a listed file that other members hold too: it overrides them.
    bool overrides(const void* file) const;
    // The directories from the entry point down to `file`'s own directory.
    std::vector<const void*> directory_chain(const void* file) const;

    // The handle of the file `record` of member `archive`, found by the names of `chain`, that
    // member's own directory handles from the entry point down to the file's directory. Null
    // when the merged hierarchy holds no such file.
    const void* find_member_file(std::uint32_t archive, const std::vector<const void*>& chain,
                                 const void* record) const;

    struct directory_node;
    struct file_node;

private:
    const directory_node& merged(const directory_node& node) const;
    void merge(directory_node& node) const;
    const directory_node* as_directory(const void* item) const;
    const file_node* as_file(const void* item) const;

    std::vector<member_archive> members_;
    std::vector<archive_failure> unopened_;
    std::unique_ptr<directory_node> root_;
    mutable std::mutex merge_mutex_;
};
