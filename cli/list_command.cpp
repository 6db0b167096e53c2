// tarnwick-cli list: one line per file, in the order an extraction writes them.
#include <cstdio>
#include <chrono>

#include <optional>
#include <unordered_map>

#include "archive/entry_facts.h"
#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "extract/tree_walk.h"
#include "merged/merged_archive.h"

namespace {

std::string property_text(const Archive& archive, const void* file, file_property kind)
{
    const auto value = archive.property(file, kind);
    return value ? std::to_string(*value) : std::string("-");
}

std::string time_text(const Archive& archive, const void* file)
{
    const auto value = archive.property(file, file_property::modification_time);
    if (!value)
        return "-";
    // The calendar of the standard library: the same on every platform, no time zone involved.
    using namespace std::chrono;
    const sys_seconds at{seconds(static_cast<long long>(*value))};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

// How the entry is kept, its CRC-32 and the record's verification kind, "-" for what the
// format does not say.
std::string storage_text(const Archive& archive, const void* file)
{
    const std::optional<entry_location> where = archive.locate(file);
    const std::shared_ptr<File> archive_file = archive.file_of(file);
    if (!where || !archive_file)
        return "-\t-\t-";
    std::string text = storage_name(*where);
    if (where->encrypted)
        text += "+encrypted";
    char crc[16] = "-";
    if (const auto kept = stored_crc(*archive_file, *where))
        std::snprintf(crc, sizeof crc, "0x%08x", static_cast<unsigned>(*kept));
    const std::string verification =
        where->verification ? std::to_string(*where->verification) : std::string("-");
    return text + '\t' + crc + '\t' + verification;
}

// The name extraction would refuse: `name` itself, when it is not a single path component.
std::optional<std::wstring> refused_name(const Archive& archive, const void* item)
{
    std::wstring name = name_text(archive.name(item));
    if (is_single_path_component(name))
        return std::nullopt;
    return name;
}

class listing_visitor final : public tree_visitor {
public:
    listing_visitor(const Archive& archive, std::string prefix, bool long_format)
        : archive_(archive), merged_(dynamic_cast<const MergedArchive*>(&archive)),
          prefix_(std::move(prefix)), long_format_(long_format)
    {
    }

    // A directory extraction refuses whole is passed on to everything below it; only the
    // refused directories are remembered, so the cost follows the damage.
    void directory(const void* item, const std::string&, const std::wstring&,
                   const item_range& dirs, const item_range&) override
    {
        const auto inherited = refused_.find(item);
        refused_here_.reset();
        if (inherited != refused_.end())
            refused_here_ = inherited->second;
        for (std::uint32_t i = 0; i < dirs.count; ++i) {
            const void* sub = dirs.at(i);
            if (sub == corrupt_item)
                continue;
            if (refused_here_)
                refused_.emplace(sub, *refused_here_);
            else if (std::optional<std::wstring> name = refused_name(archive_, sub))
                refused_.emplace(sub, std::move(*name));
        }
    }
    bool wants_directory_paths() const override { return false; }

    // A listing lists everything: a name extraction refuses is marked on its lines (the walk
    // gives it a stand-in in the path) rather than ending the listing.
    void damaged(walk_damage kind, const std::string& path, const std::string& message) override
    {
        if (kind != walk_damage::unusable_name)
            tree_visitor::damaged(kind, path, message);
    }

    void file(const void* item, const std::string& path, const std::wstring& = {}) override
    {
        std::optional<std::wstring> refused = refused_here_;
        if (!refused)
            refused = refused_name(archive_, item);
        print(item, path, refused);
    }

    void print(const void* item, const std::string& path,
               const std::optional<std::wstring>& refused)
    {
        if (long_format_) {
            // Over a folder: how the entry's own archive keeps it, and which archive that is.
            const Archive* holder = &archive_;
            const void* record = item;
            std::string from;
            if (const auto member = merged_ ? merged_->archive_of(item) : std::nullopt) {
                holder = merged_->member(*member).archive.get();
                record = merged_->record_of(item);
                from = printable(merged_->member(*member).relative_path) + '\t';
            }
            std::printf("%s\t%s\t%s\t%s\t%s",
                        property_text(archive_, item, file_property::size).c_str(),
                        property_text(archive_, item, file_property::packed_size).c_str(),
                        time_text(archive_, item).c_str(), storage_text(*holder, record).c_str(),
                        from.c_str());
        }
        std::printf("%s", printable(prefix_ + path).c_str());
        if (refused)
            std::printf("\t(extract refuses the name '%s': it is not a usable file name)",
                        printable(native_path_text(*refused)).c_str());
        std::printf("\n");
    }

private:
    std::unordered_map<const void*, std::wstring> refused_;
    std::optional<std::wstring> refused_here_;
    const Archive& archive_;
    const MergedArchive* merged_; // over a folder: the archives files come from
    std::string prefix_;
    bool long_format_;
};

} // namespace

int run_list(const Archive& archive, const std::string& path, bool long_format)
{
    const found_item found = find_item(archive, path);
    const std::string shown = normalized_path(path);
    if (found.is_file) {
        listing_visitor(archive, "", long_format).file(found.item, shown);
        return 0;
    }
    listing_visitor visitor(archive, shown.empty() ? shown : shown + '/', long_format);
    walk_tree(archive, found.item, visitor);
    return 0;
}
