// Inflating ahead: which entries are worth a worker, and how the writer takes them in order.
#include "extract/inflate_ahead.h"

#include <algorithm>

#include "archive/content_buffers.h"
#include "extract/write_entry.h"

std::uint64_t run_buffer_limit(unsigned jobs)
{
    constexpr std::uint64_t entry = inflate_ahead_entry_limit;
    // With 4 jobs this is 64 MiB + 16 MiB * 6 = 160 MiB; with 0 or 1 it is 32 MiB. entry is 64
    // bits wide, so the product is not computed in unsigned.
    return jobs >= 2 ? inflate_ahead_bytes + entry * (jobs + 2) : 2 * entry;
}

std::size_t inflate_ahead_items(unsigned jobs)
{
    // 4 jobs give max(12, min(64, 128)) = 64, and 16 jobs give max(48, 128) = 128. From 43 jobs
    // on, three per worker exceeds the general limit: 50 jobs give 150.
    return std::max<std::size_t>(3 * std::size_t{jobs},
                                 std::min(inflate_ahead_items_per_job * jobs,
                                          inflate_ahead_items_limit));
}

bool worth_inflating_ahead(const Archive& archive, const void* item)
{
    const std::optional<entry_location> where = archive.locate(item);
    return where && !where->stored() && !where->encrypted &&
           where->size <= inflate_ahead_entry_limit;
}

inflate_ahead::inflate_ahead(const Archive& archive, std::vector<const void*> files,
                             unsigned jobs, content_buffers& buffers,
                             output_directories directories)
    : archive_(archive), files_(std::move(files)), buffers_(buffers),
      directories_(std::move(directories))
{
    // Created last, in the body, because prepare() may run on a worker at once and uses the
    // members above. results_ is also declared after them, so it is destroyed before them.
    results_.emplace(
          jobs, files_.size(), [this](std::size_t i) { return prepare(i); },
          // The block of inflated bytes a result holds until the writer takes it.
          [this](std::size_t i) -> std::uint64_t {
              const void* item = files_[i];
              return worth_inflating_ahead(archive_, item)
                         ? content_buffers::capacity_for(archive_.locate(item)->size)
                         : 0;
          },
          ordered_limits{.items = inflate_ahead_items(jobs), .cost = inflate_ahead_bytes});
}

inflate_ahead::~inflate_ahead() = default;

prepared_content inflate_ahead::prepare(std::size_t index)
{
    const void* item = files_[index];
    if (!worth_inflating_ahead(archive_, item))
        return {};
    prepared_content prepared;
    // Messages name the item; the writer, which knows its path, opens it again.
    try {
        prepared.bytes = open_entry(archive_, item, std::string(), &buffers_);
    } catch (const std::runtime_error&) {
        return {};
    }
    if (index < directories_.of_file.size()) {
        // Workers run ahead of the writer, which makes each directory only when it reaches it:
        // a file of a directory not made yet is written in the destination itself, which is
        // on the same file system as a rule, and linked from there into its own directory. Where
        // that link fails the writer inflates the entry once more and writes it itself.
        auto directory = output_directory_of(directories_.of_file[index]);
        if (!directory)
            directory = root_directory();
        if (directory)
            prepared.written = unnamed_file::write_in(*directory, *prepared.bytes);
        if (prepared.written)
            prepared.bytes.reset(); // its block goes back to the pool
    }
    return prepared;
}

std::shared_ptr<const output_directory> inflate_ahead::output_directory_of(std::uint32_t index)
{
    {
        const std::lock_guard lock(directory_mutex_);
        // open_index_ starts at 0, which is also a real index, so the pointer must be tested too.
        // The lock is not held while a directory is opened: two workers may open the same one, and
        // the shared pointer keeps a replaced one open for whoever still uses it.
        if (open_directory_ && open_index_ == index)
            return open_directory_;
    }
    // Not kept while missing: the writer makes it when it reaches it.
    auto opened = std::make_shared<const output_directory>(
        output_directory::open_below(directories_.root, directories_.paths[index]));
    if (!*opened)
        return nullptr;
    const std::lock_guard lock(directory_mutex_);
    open_index_ = index;
    open_directory_ = opened;
    return opened;
}

std::shared_ptr<const output_directory> inflate_ahead::root_directory()
{
    const std::lock_guard lock(directory_mutex_);
    if (!root_directory_) {
        auto opened = std::make_shared<const output_directory>(
            output_directory::open_below(directories_.root, std::string()));
        // Not kept while missing: the writer makes it with the first directory.
        if (!*opened)
            return nullptr;
        root_directory_ = std::move(opened);
    }
    return root_directory_;
}

prepared_content inflate_ahead::take(const void* item)
{
    if (!results_)
        return {};
    const std::size_t index = results_->taken();
    // Items are matched by position and pointer. One mismatch sets off_plan_ for good, since every
    // later result could belong to another file.
    if (!off_plan_ && (index >= files_.size() || files_[index] != item)) {
        off_plan_ = true;
        results_->stop();
    }
    return off_plan_ ? prepared_content{} : results_->next();
}

void inflate_ahead::abandon() { results_.reset(); }

std::uint64_t write_planned_entry(const Archive& archive, inflate_ahead* ahead,
                                  content_buffers& buffers, const void* item,
                                  const output_directory& directory, const std::string& name,
                                  const std::string& output_path, const std::string& item_path)
{
    const auto write = [&](inflate_ahead* prepared_by) {
        return write_entry_to_file(
            archive, item, directory, name, output_path, item_path,
            [&] { return prepared_by ? prepared_by->take(item) : prepared_content{}; }, &buffers);
    };
    if (!ahead)
        return write(nullptr);
    try {
        return write(ahead);
    } catch (const std::runtime_error&) {
        // Dropped before the second attempt, so its disk space is free by then. Later calls may
        // still pass the same ahead: take() then returns empty content and the writer opens each
        // entry itself.
        ahead->abandon();
        return write(nullptr);
    }
}
