// The directory run: the shared breadth-first walk, with directories made and files written.
#include "extract/extract_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "archive/content_buffers.h"
#include "archive/name_text.h"
#include "extract/disk_output.h"
#include "extract/inflate_ahead.h"
#include "extract/native_path.h"
#include "extract/output_directory.h"
#include "extract/tree_walk.h"
#include "extract/write_entry.h"

namespace {

// Thrown through the walk when the progress asks the run to stop.
struct run_stopped {};

// The files of the run in the order the writer will reach them, up to the first failure of
// the walk (the writer's own walk meets it again at the same place).
// An output path longer than the system takes, met while planning: the run refuses it before
// it writes anything, and no path beyond the limit is ever put together or kept.
struct path_too_long {
    std::string message;
};

// The files of the run in the order the writer will reach them, up to the first failure of
// the walk (the writer's own walk meets it again at the same place); with `keep` false only
// the lengths of the output paths are checked.
class planning_visitor final : public tree_visitor {
public:
    planning_visitor(const std::string& destination, const std::string& prefix, bool keep)
        : destination_(destination), prefix_(prefix), keep_(keep)
    {
    }

    void directory(const void*, const std::string& path, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        if (too_long(path))
            throw path_too_long{
                directory_failure_text(destination_ + prefix_ + path, ENAMETOOLONG)};
        if (keep_)
            directories.paths.push_back(prefix_ + path);
    }
    void file(const void* item, const std::string& path, const std::wstring&) override
    {
        if (too_long(path))
            throw path_too_long{"Could not open " + destination_ + prefix_ + path +
                                " for writing: " + std::strerror(ENAMETOOLONG)};
        if (!keep_)
            return;
        files.push_back(item);
        directories.of_file.push_back(static_cast<std::uint32_t>(directories.paths.size() - 1));
    }

    std::vector<const void*> files;
    output_directories directories;

private:
    bool too_long(const std::string& path) const
    {
        return destination_.size() + prefix_.size() + path.size() > longest_output_path();
    }

    const std::string& destination_;
    const std::string& prefix_;
    bool keep_;
};

// Recreates each directory as the walk reaches it and writes its files, reporting each step.
class extraction_visitor final : public tree_visitor {
public:
    extraction_visitor(const Archive& archive, std::string destination, std::string prefix,
                       extract_progress& progress, content_buffers& buffers, inflate_ahead* ahead,
                       existing_files existing)
        : archive_(archive), destination_(std::move(destination)), prefix_(std::move(prefix)),
          progress_(progress), buffers_(buffers), ahead_(ahead), existing_(existing)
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
        if (progress_.stop_requested())
            throw run_stopped{};

        // Only the directory being written is held open; the next is reached from the
        // destination again, link by link refused.
        std::string relative = prefix_ + path;
        if (relative.empty()) {
            writing_ = &root();
        } else {
            relative.pop_back();
            below_ = root().make_below(relative);
            writing_ = &below_;
        }
        ++counts.directories;
    }

    void file(const void* item, const std::string& path, const std::wstring& shown) override
    {
        current_ = shown;
        progress_.status(shown);
        progress_.value(++done_);
        progress_.yield();
        if (progress_.stop_requested())
            throw run_stopped{};

        const std::string item_path = native_path_text(shown);
        const std::size_t cut = path.rfind('/') + 1;
        const std::string name = path.substr(cut);
        const std::optional<std::string> target = name_for_new_file(*writing_, name, existing_);
        if (!target) {
            // What was prepared for it goes, so the next file takes its own.
            if (ahead_)
                ahead_->take(item);
            ++counts.skipped;
            progress_.skipped(archive_.property(item, file_property::size).value_or(0));
            return;
        }
        if (*target != name)
            ++counts.renamed;
        const std::uint64_t bytes = write_planned_entry(
            archive_, ahead_, buffers_, item, *writing_, *target,
            destination_ + prefix_ + path.substr(0, cut) + *target, item_path);
        counts.bytes += bytes;
        ++counts.files;
        progress_.written(bytes);
    }

    // The directory or file being worked on, as the user would name it inside the archive.
    const std::wstring& current() const { return current_; }

    extract_counts counts;

private:
    // The destination, opened as the user named it, or made when missing (one level).
    const output_directory& root()
    {
        if (!root_) {
            root_ = output_directory::open(destination_);
            if (!root_) {
                make_directory(destination_);
                root_ = output_directory::open(destination_);
                if (!root_)
                    throw std::runtime_error(directory_failure_text(destination_, errno));
            }
        }
        return root_;
    }

    const Archive& archive_;
    std::string destination_; // ends in a separator unless empty
    std::string prefix_;      // the run's own directory below it, ending in '/', or empty
    output_directory root_;
    output_directory below_;
    const output_directory* writing_ = nullptr; // the directory whose files come next
    extract_progress& progress_;
    content_buffers& buffers_;
    inflate_ahead* ahead_; // null when each entry is inflated as it is reached
    existing_files existing_;
    std::int64_t total_ = 1;
    int done_ = 0;
    std::wstring current_ = L"<root>";
};

} // namespace

extract_counts extract_directory(const Archive& archive, const void* item, std::string destination,
                                 extract_progress& progress, unsigned jobs,
                                 const std::string& inside, existing_files existing)
{
    if (!destination.empty() && !is_path_separator(destination.back()))
        destination.push_back('/');
    const std::string prefix = inside.empty() ? std::string() : inside + '/';
    if (jobs == 0)
        jobs = default_job_count();
    content_buffers buffers(run_buffer_limit(jobs));
    std::unique_ptr<inflate_ahead> ahead;
    {
        // The files up to the first failure of the walk; the writer's own walk meets it again.
        planning_visitor plan(destination, prefix, jobs >= 2);
        try {
            walk_tree(archive, item, plan);
        } catch (const path_too_long& refused) {
            throw std::runtime_error(refused.message);
        } catch (const std::runtime_error&) {
        }
        // A run of stored entries has nothing to decode: no thread is started for it.
        if (jobs >= 2 && std::any_of(plan.files.begin(), plan.files.end(), [&](const void* file) {
                return worth_inflating_ahead(archive, file);
            })) {
            plan.directories.root = destination;
            ahead = std::make_unique<inflate_ahead>(archive, std::move(plan.files), jobs,
                                                    buffers, std::move(plan.directories));
        }
    }
    extraction_visitor visitor(archive, std::move(destination), prefix, progress, buffers,
                               ahead.get(), existing);
    // Tables read from pages that vanished read as zeros: whatever the walk made of them (an
    // odd name, an empty list, an early end), the archive's change is what went wrong.
    try {
        walk_tree(archive, item, visitor);
    } catch (const run_stopped&) {
        visitor.counts.stopped = true;
    } catch (const std::runtime_error&) {
        if (!archive_changed_on_disk(archive))
            throw;
    }
    if (archive_changed_on_disk(archive))
        throw std::runtime_error("The archive changed on disk while " +
                                 native_path_text(visitor.current()) + " was read");
    return visitor.counts;
}
