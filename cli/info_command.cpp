// tarnwick-cli info: the archive's version and name, placement of its tables, and what it holds.
#include <cstdio>
#include <stdexcept>

#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "extract/tree_walk.h"
#include "verify/archive_digest.h"

namespace {

class counting_visitor final : public tree_visitor {
public:
    std::uint64_t directories = 0;
    std::uint64_t files = 0;

    void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        ++directories;
    }
    bool wants_directory_paths() const override { return false; }
    void file(const void*, const std::string&, const std::wstring&) override { ++files; }
};

std::string counted(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

} // namespace

int run_info(const Archive& archive, const std::string& prefix)
{
    const std::string shown_prefix = printable(prefix);
    const char* p = shown_prefix.c_str();
    const archive_info info = archive.info();
    std::printf("%sversion: %u.0\n", p, unsigned{info.version});
    std::printf("%sname: %s\n", p, printable(info.name).c_str());
    if (info.platform)
        std::printf("%splatform: %u\n", p, *info.platform);
    std::printf("%sdata header: offset %llu, size %u\n", p,
                static_cast<unsigned long long>(info.data_header_offset), info.data_header_size);
    std::printf("%sdata offset: %llu\n", p, static_cast<unsigned long long>(info.data_offset));
    std::printf("%sentry points: %u\n%sdirectories: %u\n%sfiles: %u\n", p, info.entry_points, p,
                info.directories, p, info.files);
    // Shown as stored; `test` checks them in version 2, where what they cover is known.
    if (const std::optional<stored_digests> digests = read_stored_digests(archive))
        std::printf("%sarchive checksum (MD5): %s\n%sdata header checksum (MD5): %s\n", p,
                    hex_text(digests->data).c_str(), p, hex_text(digests->header).c_str());

    const item_range entry_points = archive.directories(nullptr);
    for (std::uint32_t i = 0; i < entry_points.count; ++i) {
        const void* entry = entry_points.at(i);
        std::printf("%sentry point \"%s\": ", p, printable(shown_name(archive, entry)).c_str());
        counting_visitor counts;
        try {
            walk_tree(archive, entry, counts);
            // The entry point stands for its root directory, which is not below it.
            std::printf("%s, %s\n",
                        counted(counts.directories - 1, "directory", "directories").c_str(),
                        counted(counts.files, "file", "files").c_str());
        } catch (const std::runtime_error& error) {
            std::printf("damaged: %s\n", printable(error.what()).c_str());
        }
    }
    return 0;
}
