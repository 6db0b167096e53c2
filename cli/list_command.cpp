// tarnwick-cli list: one line per file, in the order an extraction writes them, each entry
// point to its end before the next (as find lists them); or one JSON document.
#include <cstdio>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/checked_output.h"
#include "cli/commands.h"
#include "cli/file_facts.h"
#include "cli/json_output.h"
#include "cli/terminal_text.h"
#include "extract/tree_walk.h"
#include "merged/merged_archive.h"

namespace {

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
    listing_visitor(const Archive& archive, const list_options& options)
        : archive_(archive), folder_(dynamic_cast<const MergedArchive*>(&archive) != nullptr),
          options_(options)
    {
        if (options_.json)
            json_.emplace(nlohmann::ordered_json::object(), "files");
    }

    // Paths of what is visited next begin with `prefix`; `start` is where the walk starts, and
    // is refused whole when its own name is unusable.
    void start(const void* start, std::string prefix)
    {
        prefix_ = std::move(prefix);
        if (start && start != corrupt_item)
            if (std::optional<std::wstring> name = refused_name(archive_, start))
                refused_.emplace(start, std::move(*name));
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
        const std::string shown = prefix_ + path;
        if (json_) {
            nlohmann::ordered_json entry = file_json(shown, facts_of(archive_, item), folder_);
            entry["extractable"] = !refused;
            if (refused)
                entry["refused_name"] = native_path_text(*refused);
            json_->add(entry);
            return;
        }
        if (options_.long_format)
            print_out("%s", long_fields(facts_of(archive_, item), folder_).c_str());
        print_out("%s", printable(shown).c_str());
        if (refused)
            print_out("\t(extract refuses the name '%s': it is not a usable file name)",
                        printable(native_path_text(*refused)).c_str());
        print_out("\n");
    }

    void finish()
    {
        if (json_)
            json_->finish();
    }

private:
    const Archive& archive_;
    bool folder_; // over a folder: each file names the archive it comes from
    const list_options& options_;
    std::string prefix_;
    std::optional<json_array_document> json_;
    std::unordered_map<const void*, std::wstring> refused_;
    std::optional<std::wstring> refused_here_;
};

} // namespace

int run_list(const Archive& archive, const std::string& path, const list_options& options)
{
    const found_item found = find_item(archive, path);
    const std::string shown = normalized_path(path);
    listing_visitor visitor(archive, options);
    if (found.is_file) {
        visitor.print(found.item, shown, refused_name(archive, found.item));
    } else if (found.item) {
        visitor.start(found.item, shown + '/');
        walk_tree(archive, found.item, visitor);
    } else {
        // Each entry point whole before the next, in the order find and the search give.
        const item_range entry_points = archive.directories(nullptr);
        for (std::uint32_t i = 0; i < entry_points.count; ++i) {
            const void* entry = entry_points.at(i);
            const std::wstring name = entry == corrupt_item ? std::wstring()
                                                             : name_text(archive.name(entry));
            visitor.start(entry, native_path_text(safe_path_component(name)) + '/');
            walk_tree(archive, entry, visitor);
        }
    }
    visitor.finish();
    return 0;
}
