// What every archive answers alike about the disk files behind it.
#include "archive/archive.h"

// Both free functions below ask the virtual files_read(), so an archive made of several files is
// covered by overriding that alone; by default it gives archive_file(), or an empty list when that
// is null.
std::vector<std::shared_ptr<File>> Archive::files_read() const
{
    std::shared_ptr<File> file = archive_file();
    if (!file)
        return {};
    return {std::move(file)};
}

bool archive_changed_on_disk(const Archive& archive)
{
    for (const std::shared_ptr<File>& file : archive.files_read())
        if (file->changed_on_disk())
            return true;
    return false;
}

std::vector<file_identity> archive_identities(const Archive& archive)
{
    std::vector<file_identity> identities;
    // A file that yields no identity is left out.
    for (const std::shared_ptr<File>& file : archive.files_read())
        if (const std::optional<file_identity> identity = file->identity())
            identities.push_back(*identity);
    return identities;
}
