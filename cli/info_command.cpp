// tarnwick-cli info: the archive's version and name, placement of its tables, and what it holds.
#include <cstdio>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cli/archive_path.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "extract/tree_walk.h"
#include "verify/archive_digest.h"

namespace {

// Reports what an archive holds, either as a JSON object or as prefixed text lines. Both reports
// take the header facts from archive.info(), add the stored checksums when there are any, then go
// through the entry points in order. For each one, count_entry() walks the tree with a visitor
// that only counts, and hands back either the two totals or the message that stopped the walk.
// Damage below one entry point thus becomes part of its own record, and the next one is still
// counted.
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

// Only exactly 1 takes the singular: 1 gives "1 file", 0 gives "0 files".
std::string counted(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// The directories and files below an entry point, or the damage that stops counting them.
struct entry_counts {
    std::uint64_t directories = 0;
    std::uint64_t files = 0;
    std::optional<std::string> damage;
};

// The walk reports the entry point itself as a directory too, so a tree with three directories
// below it makes four calls and yields 3.
entry_counts count_entry(const Archive& archive, const void* entry)
{
    counting_visitor counts;
    try {
        walk_tree(archive, entry, counts);
    } catch (const std::runtime_error& error) {
        // Totals reached before the error are dropped, so a partial count cannot pass for the
        // whole. Other exception types go through to the caller.
        return {0, 0, std::string(error.what())};
    }
    // The entry point stands for its root directory, which is not below it.
    return {counts.directories - 1, counts.files, std::nullopt};
}

} // namespace

nlohmann::ordered_json info_json(const Archive& archive)
{
    const archive_info info = archive.info();
    // ordered_json keeps members in the order they are inserted. A missing platform stays in the
    // object as null, while the text report drops its line.
    nlohmann::ordered_json object = {
        {"version", info.version},
        {"name", info.name},
        {"platform", info.platform ? nlohmann::ordered_json(*info.platform) : nlohmann::ordered_json()},
        {"data_header", {{"offset", info.data_header_offset}, {"size", info.data_header_size}}},
        {"data_offset", info.data_offset},
        {"entry_point_count", info.entry_points},
        {"directory_count", info.directories},
        {"file_count", info.files},
    };
    if (const std::optional<stored_digests> digests = read_stored_digests(archive))
        object["checksums"] = {{"archive_md5", hex_text(digests->data)},
                               {"data_header_md5", hex_text(digests->header)}};
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    const item_range entry_points = archive.directories(nullptr);
    for (std::uint32_t i = 0; i < entry_points.count; ++i) {
        const void* entry = entry_points.at(i);
        const entry_counts counts = count_entry(archive, entry);
        nlohmann::ordered_json one = {{"name", shown_name(archive, entry)}};
        // An element has either "damaged" or the two counts, so a reader can tell a broken tree
        // from an empty one.
        if (counts.damage) {
            one["damaged"] = *counts.damage;
        } else {
            one["directories"] = counts.directories;
            one["files"] = counts.files;
        }
        entries.push_back(std::move(one));
    }
    object["entry_points"] = std::move(entries);
    return object;
}

// The prefix opens each line, so that reports on several archives can be told apart: with "a.sga:
// " a version 2 archive starts with "a.sga: version: 2.0".
int run_info(const Archive& archive, const std::string& prefix)
{
    const std::string shown_prefix = printable(prefix);
    // Points into shown_prefix, which must stay alive and unchanged while p is used.
    const char* p = shown_prefix.c_str();
    const archive_info info = archive.info();
    print_out("%sversion: %u.0\n", p, unsigned{info.version});
    print_out("%sname: %s\n", p, printable(info.name).c_str());
    if (info.platform)
        print_out("%splatform: %u\n", p, *info.platform);
    print_out("%sdata header: offset %llu, size %u\n", p,
                static_cast<unsigned long long>(info.data_header_offset), info.data_header_size);
    print_out("%sdata offset: %llu\n", p, static_cast<unsigned long long>(info.data_offset));
    print_out("%sentry points: %u\n%sdirectories: %u\n%sfiles: %u\n", p, info.entry_points, p,
                info.directories, p, info.files);
    // Shown as stored; `test` checks them in version 2, where what they cover is known.
    if (const std::optional<stored_digests> digests = read_stored_digests(archive))
        print_out("%sarchive checksum (MD5): %s\n%sdata header checksum (MD5): %s\n", p,
                    hex_text(digests->data).c_str(), p, hex_text(digests->header).c_str());

    const item_range entry_points = archive.directories(nullptr);
    for (std::uint32_t i = 0; i < entry_points.count; ++i) {
        const void* entry = entry_points.at(i);
        print_out("%sentry point \"%s\": ", p, printable(shown_name(archive, entry)).c_str());
        const entry_counts counts = count_entry(archive, entry);
        if (counts.damage)
            print_out("damaged: %s\n", printable(*counts.damage).c_str());
        else
            print_out("%s, %s\n", counted(counts.directories, "directory", "directories").c_str(),
                        counted(counts.files, "file", "files").c_str());
    }
    // Damage shows only in the text; the status stays 0.
    return 0;
}
