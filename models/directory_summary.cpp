// Counting and describing one directory's contents for the status bar.
#include "models/directory_summary.h"

#include "models/file_list_format.h"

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

std::string format_directory_summary(const directory_summary& summary)
{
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
