// Opening an archive from disk and running the extraction over its first entry point.
#include "extraction.h"

#include <stdexcept>

#include "archive/open_archive.h"
#include "io/mapped_file.h"

// Maps the archive file, opens it and passes the first directory listed under a null parent to the
// shared extraction routine, whose counts it returns. A file that does not open or an archive
// without entry points throws before any extraction starts.
extract_counts extract_first_entry_point(const std::string& archive_path,
                                         const std::string& destination, unsigned jobs)
{
    std::shared_ptr<File> file = open_mapped_file(archive_path.c_str());
    if (!file)
        throw std::runtime_error("Could not open " + archive_path);
    const std::shared_ptr<Archive> archive = open_archive(std::move(file));
    const item_range entry_points = archive->directories(nullptr);
    if (entry_points.count == 0)
        throw std::runtime_error("No entry point in " + archive_path);
    silent_progress progress;
    return extract_directory(*archive, entry_points.at(0), destination, progress, jobs);
}
