// Each file is read and searched whole by a worker, its hits kept until the calling thread
// takes them in order; files too large to hold, or with too many hits to keep, are searched by
// the calling thread itself, which hands their hits over as they come.
#include "search/content_search.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "archive/content_buffers.h"
#include "archive/entry_content.h"
#include "extract/inflate_ahead.h"
#include "extract/write_entry.h"
#include "parallel/job_count.h"
#include "parallel/ordered_results.h"

namespace {

// Bytes of content searched in one step, between looks at the stop.
constexpr std::uint32_t search_chunk = 1u << 20;
// Hits a worker keeps for one file, in bytes. Results waiting to be taken hold nothing else (a
// worker gives its entry's block back before it hands the result on), so these two bound the
// memory they take: 4 MiB per job.
constexpr std::size_t hit_bytes_allowance = 128u << 10;
constexpr std::size_t items_ahead_per_job = 32;

struct stop_search {};

struct file_result {
    std::vector<content_hit> hits;
    std::optional<std::string> error;
    // Left to the calling thread: too large to hold whole, or too many hits to keep.
    bool deferred = false;
};

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

class file_searcher {
public:
    file_searcher(const Archive& archive, const std::vector<content_target>& targets,
                  const content_query& query, const content_search_options& options,
                  content_buffers& buffers)
        : archive_(archive), targets_(targets), query_(query), options_(options),
          buffers_(buffers)
    {
    }

    // Larger than extraction lets a worker hold: the calling thread reads it when it gets
    // there, whole or a window at a time as the writer of an extraction would. Stored bytes are
    // read in chunks wherever they are searched.
    bool left_to_caller(std::size_t file) const
    {
        const std::optional<entry_location> where = archive_.locate(targets_[file].item);
        return where && !where->encrypted && !where->stored() &&
               where->size > inflate_ahead_entry_limit;
    }

    // On a worker: the file searched whole, its hits kept within their allowance.
    file_result ahead(std::size_t file)
    {
        file_result result;
        if (cancelled(options_.cancel) || left_to_caller(file)) {
            result.deferred = true;
            return result;
        }
        std::size_t kept = 0;
        const bool read = search(file, result, [&](content_hit hit) {
            kept += hit.text.size() + sizeof hit;
            if (kept > hit_bytes_allowance) {
                result.deferred = true;
                return false;
            }
            result.hits.push_back(std::move(hit));
            return true;
        });
        if (result.deferred || !read) {
            result.hits.clear();
            result.deferred = true;
        }
        return result;
    }

    // On the calling thread: the file searched with each hit handed over at once.
    file_result here(std::size_t file)
    {
        file_result result;
        if (!search(file, result, [&](content_hit hit) {
                options_.found(hit);
                return true;
            }))
            result.error.reset(); // stopped: nothing to say about this file
        return result;
    }

private:
    // False when stopped before the end. Failures go into result.error.
    template <class Hit>
    bool search(std::size_t file, file_result& result, Hit hit)
    {
        const content_target& target = targets_[file];
        content_scanner scanner(query_, file_name(target.path),
                                [&](std::uint64_t line, std::string_view text) {
                                    if (!hit(content_hit{file, false, line, std::string(text)}))
                                        return false;
                                    return !options_.first_per_file;
                                });
        const auto feed = [&](const unsigned char* bytes, std::size_t length) {
            if (cancelled(options_.cancel))
                throw stop_search{};
            scanner.push(bytes, length);
            if (scanner.done())
                throw stop_search{}; // nothing more is wanted of this file
        };
        try {
            if (!stream(target, feed)) {
                const std::shared_ptr<File> content =
                    open_entry(archive_, target.item, target.path, &buffers_);
                const std::uint64_t size = content->size();
                for (std::uint64_t offset = 0; offset < size;) {
                    const auto length = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(size - offset, search_chunk));
                    const shared_bytes chunk = content->map(offset, length);
                    if (!chunk || chunk->length() != length)
                        throw std::runtime_error("Could not map " + std::to_string(length) +
                                                 " bytes at " + std::to_string(offset) + " of " +
                                                 target.path);
                    feed(chunk->begin, length);
                    offset += length;
                }
            }
            scanner.finish();
        } catch (const stop_search&) {
            if (cancelled(options_.cancel))
                return false;
        } catch (const std::runtime_error& error) {
            result.error = error.what();
            return true;
        }
        if (scanner.binary_match())
            hit(content_hit{file, true, 0, std::string()});
        return true;
    }

    // A large compressed entry inflated a window at a time; false for any other.
    template <class Feed>
    bool stream(const content_target& target, Feed& feed)
    {
        require_file_content(archive_, target.item, target.path);
        const std::optional<entry_location> where = archive_.locate(target.item);
        const std::shared_ptr<File> file = archive_.file_of(target.item);
        if (!where || !file)
            return false;
        try {
            return stream_entry_content(
                file, where->offset, where->packed_size, where->size, where->storage(),
                [&](const unsigned char* bytes, std::size_t length) { feed(bytes, length); });
        } catch (const std::runtime_error& error) {
            if (archive_changed_on_disk(archive_))
                throw std::runtime_error("The archive changed on disk while " + target.path +
                                         " was read");
            throw std::runtime_error(std::string(error.what()) + " of " + target.path);
        }
    }

    static std::string file_name(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    const Archive& archive_;
    const std::vector<content_target>& targets_;
    const content_query& query_;
    const content_search_options& options_;
    content_buffers& buffers_;
};

} // namespace

content_search_report search_contents(const Archive& archive,
                                      const std::vector<content_target>& targets,
                                      const content_query& query,
                                      const content_search_options& options)
{
    const unsigned jobs = options.jobs ? options.jobs : default_job_count();
    content_buffers buffers(run_buffer_limit(jobs));
    file_searcher searcher(archive, targets, query, options, buffers);
    ordered_results<file_result> results(
        jobs, targets.size(), [&](std::size_t i) { return searcher.ahead(i); }, {},
        ordered_limits{.items = items_ahead_per_job * std::size_t{std::max(jobs, 1u)}});

    content_search_report report;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (cancelled(options.cancel)) {
            report.stopped = true;
            break;
        }
        file_result result = results.next();
        std::size_t handed = 0;
        if (result.deferred) {
            // Counted as they are handed over.
            const auto found = options.found;
            content_search_options counting = options;
            counting.found = [&](const content_hit& hit) {
                ++handed;
                if (found)
                    found(hit);
            };
            file_searcher here(archive, targets, query, counting, buffers);
            result = here.here(i);
            if (cancelled(options.cancel)) {
                report.stopped = true;
                break;
            }
        } else {
            for (const content_hit& hit : result.hits) {
                ++handed;
                if (options.found)
                    options.found(hit);
            }
        }
        if (result.error) {
            ++report.failures;
            if (options.failed)
                options.failed(i, *result.error);
        } else {
            ++report.files;
        }
        report.hits += handed;
        report.matching_files += handed > 0;
        if (options.progress)
            options.progress(i + 1);
    }
    results.stop();
    if (archive_changed_on_disk(archive))
        throw std::runtime_error(archive_changed_message);
    return report;
}
