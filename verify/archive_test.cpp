// The walk gathers the files and the hierarchy's damage in archive order; the files are then
// checked on every core and their findings merged back into that order.
#include "verify/archive_test.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "archive/content_decoder.h"
#include "archive/entry_facts.h"
#include "archive/number_text.h"
#include "archive/name_text.h"
#include "extract/path_component.h"
#include "extract/tree_walk.h"
#include "parallel/ordered_results.h"
#include "verify/archive_digest.h"

namespace {

constexpr std::size_t test_items_ahead_per_job = 64;

// Everything a check and its report need once the walk is over. The item is a borrowed pointer,
// used later to look up the name, so the archive must outlive the job.
struct file_job {
    std::string path;
    entry_location location;
    const void* item;
};

// One step of the report in archive order: a finding of the walk, or the check of a file.
struct event {
    // When found is set, the file index is only a filler and must not be used; otherwise it is an
    // index into the list of jobs, which stays valid as that vector grows.
    std::optional<finding> found;
    std::size_t file = 0;
};

// Drops one trailing slash and adds a separator only between two non-empty parts: "data" and
// "art/" give "data/art", while "data" with an empty path gives "data".
std::string joined(const std::string& prefix, std::string relative)
{
    if (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    if (prefix.empty() || relative.empty())
        return prefix.empty() ? relative : prefix;
    return prefix + '/' + relative;
}

class collecting_visitor final : public tree_visitor {
public:
    collecting_visitor(const Archive& archive, const std::string& prefix,
                       std::vector<file_job>& files, std::vector<event>& events)
        : archive_(archive), prefix_(prefix), files_(files), events_(events)
    {
    }

    // The lists are looked at here, before the walk puts the directory's path together: only a
    // directory with names that meet needs it, so a deep chain costs no path per level.
    bool wants_path_of(const void*, const item_range& dirs, const item_range& files) override
    {
        meetings_.clear();
        // What extraction would make of each name on disk, and whether a directory made it.
        std::unordered_map<std::wstring, bool> seen;
        const auto note = [&](const void* item, bool is_directory) {
            if (item == corrupt_item)
                return; // the walk reports the list
            std::wstring name = safe_path_component(name_text(archive_.name(item)));
            const auto [at, fresh] = seen.emplace(name, is_directory);
            if (!fresh)
                meetings_.push_back({std::move(name), at->second, is_directory});
        };
        for (std::uint32_t i = 0; i < dirs.count; ++i)
            note(dirs.at(i), true);
        for (std::uint32_t i = 0; i < files.count; ++i)
            note(files.at(i), false);
        return !meetings_.empty();
    }

    void directory(const void*, const std::string& path, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        for (const meeting& m : meetings_) {
            const std::string where = joined(prefix_, path + native_path_text(m.name));
            if (m.first_is_directory != m.is_directory)
                add(where, "a file and a directory of this name: they cannot both be extracted",
                    severity::damage);
            else if (m.is_directory)
                add(where, "two directories of this name: extracting merges their contents",
                    severity::warning);
            else
                add(where, "two files of this name: extracting, the second overwrites the first",
                    severity::warning);
        }
    }

    void file(const void* item, const std::string& path, const std::wstring&) override
    {
        // An item without a location becomes a finding instead of a job, so it counts neither in
        // the totals nor among the files tested.
        const std::optional<entry_location> location = archive_.locate(item);
        if (!location) {
            add(joined(prefix_, path), "the archive holds no file content for it",
                severity::damage);
            return;
        }
        files_.push_back({joined(prefix_, path), *location, item});
        // The job and its event are pushed together, so file events carry the indices 0, 1, 2 and
        // so on in rising order. The loop that takes the results relies on this.
        events_.push_back({std::nullopt, files_.size() - 1});
    }

    void damaged(walk_damage kind, const std::string& path, const std::string& message) override
    {
        // The first two kinds get a fixed text and ignore the walk's message; the other two pass
        // it on.
        switch (kind) {
        case walk_damage::corrupt_list:
            add(joined(prefix_, path),
                "the file hierarchy is corrupt: a list of items lies outside its table",
                severity::damage);
            break;
        case walk_damage::loop:
            add(joined(prefix_, path),
                "the file hierarchy loops: this directory stands for one that holds it",
                severity::damage);
            break;
        case walk_damage::unusable_name:
        case walk_damage::too_large:
            add(joined(prefix_, path), message, severity::damage);
            break;
        }
    }

private:
    void add(std::string path, std::string problem, severity level)
    {
        events_.push_back({finding{std::move(path), std::move(problem), level}, 0});
    }

    // A name met again in the directory being announced, and what each of the two was.
    struct meeting {
        std::wstring name;
        bool first_is_directory;
        bool is_directory;
    };

    const Archive& archive_;
    const std::string& prefix_;
    std::vector<file_job>& files_;
    std::vector<event>& events_;
    std::vector<meeting> meetings_;
};

// Checkers handed to whichever thread runs a check: one buffer per running check at most.
class checker_pool {
public:
    explicit checker_pool(std::size_t whole_limit) : whole_limit_(whole_limit) {}

    template <class Work>
    auto with_checker(Work work)
    {
        std::unique_ptr<entry_checker> checker;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                checker = std::move(free_.back());
                free_.pop_back();
            }
        }
        if (!checker)
            checker = std::make_unique<entry_checker>(whole_limit_);
        struct give_back {
            checker_pool& pool;
            std::unique_ptr<entry_checker>& checker;
            ~give_back()
            {
                std::lock_guard lock(pool.mutex_);
                pool.free_.push_back(std::move(checker));
            }
        } back{*this, checker};
        return work(*checker);
    }

private:
    std::size_t whole_limit_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<entry_checker>> free_;
};

std::string plural(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string crc_text(std::uint32_t crc)
{
    // Room for "0x", eight digits and the closing zero; padding turns 0x1a2b into "0x00001a2b".
    char text[11];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(crc));
    return text;
}

// Per-file CRC-32s are read where the format is believed to keep them. Where they are evidently
// the archive's own (the record says so, or the header before the data names the file), a
// mismatch is damage at once. Elsewhere an archive written without them, or by other rules,
// matches none: they count as its own once one of them matches, mismatches before that wait,
// and if none ever does, one warning stands for all.
class crc_judge {
public:
    explicit crc_judge(std::function<void(finding)> record) : record_(std::move(record)) {}

    // `evident` is asked only of a mismatch.
    template <class Evident>
    void add(const std::string& path, const entry_verdict& verdict, Evident evident)
    {
        if (verdict.crc == crc_result::not_checked)
            return;
        if (verdict.crc == crc_result::match) {
            if (!trusted_) {
                trusted_ = true;
                for (finding& f : pending_)
                    record_(std::move(f));
                pending_.clear();
            }
            return;
        }
        finding f{path,
                  "CRC-32 does not match: stored " + crc_text(verdict.stored_crc) +
                      ", computed " + crc_text(verdict.computed_crc),
                  severity::damage};
        if (trusted_ || evident())
            record_(std::move(f));
        else
            pending_.push_back(std::move(f));
    }

    void finish()
    {
        if (!pending_.empty())
            record_({std::string(),
                     "the per-file CRC-32s could not be used: not one file matches its CRC-32",
                     severity::warning});
    }

private:
    std::function<void(finding)> record_;
    std::vector<finding> pending_;
    bool trusted_ = false;
};

} // namespace

std::size_t test_whole_limit(unsigned jobs)
{
    constexpr std::uint64_t most = 16u << 20, least = 256u << 10;
    const std::uint64_t share = test_buffer_budget / (2 * std::max(jobs, 1u));
    return static_cast<std::size_t>(std::clamp(share, least, most));
}

std::size_t test_report::damage_count() const
{
    std::size_t n = 0;
    for (const finding& f : findings)
        n += f.level == severity::damage;
    return n;
}

// Counts whatever is not damage, so a further severity level would land here as well.
std::size_t test_report::warning_count() const { return findings.size() - damage_count(); }

test_report test_archive(const Archive& archive, const void* start, const std::string& start_path,
                         const test_options& options)
{
    std::vector<file_job> files;
    std::vector<event> events;
    if (start && start != corrupt_item && archive.locate(start)) {
        files.push_back({start_path, *archive.locate(start), start});
        events.push_back({std::nullopt, 0});
    } else {
        collecting_visitor visitor(archive, start_path, files, events);
        walk_tree(archive, start, visitor);
    }

    test_progress progress;
    progress.files_total = files.size();
    for (const file_job& f : files)
        progress.bytes_total += f.location.size;

    const std::shared_ptr<File> file = archive.archive_file();
    const std::uint64_t archive_size = file->size();
    const unsigned jobs = options.jobs ? options.jobs : default_job_count();
    std::atomic<bool> halt{false};
    const auto cancelled = [&] {
        return halt.load(std::memory_order_relaxed) ||
               (options.cancel && options.cancel->load(std::memory_order_relaxed));
    };

    // The whole file's checksum is one sequential pass: it runs beside the entries.
    const bool digests = start == nullptr && archive.info().version == 2;
    std::vector<problem> digest_problems;
    std::exception_ptr digest_error;
    const auto run_digests = [&] {
        try {
            digest_problems = check_archive_digests(archive, cancelled);
        } catch (...) {
            digest_error = std::current_exception();
        }
    };
    std::thread digest_thread;
    struct joiner {
        std::thread& thread;
        std::atomic<bool>& halt;
        ~joiner()
        {
            if (thread.joinable()) {
                halt = true; // leaving early: its result is not wanted
                thread.join();
            }
        }
    } join_digests{digest_thread, halt};
    if (digests && jobs > 1)
        digest_thread = std::thread(run_digests);

    test_report report;
    const auto record = [&](finding f) {
        report.findings.push_back(f);
        if (options.found)
            options.found(report.findings.back());
    };

    crc_judge crcs(record);
    checker_pool pool(test_whole_limit(jobs));
    ordered_results<entry_verdict> results(
        jobs, files.size(), [&](std::size_t i) -> entry_verdict {
            if (cancelled())
                return {};
            return pool.with_checker([&](entry_checker& checker) {
                return checker.verify(*file, files[i].location, options.cancel, archive_size);
            });
        },
        {},
        // A verdict waiting to be taken holds no buffer: workers may run far ahead, so that
        // none waits while this thread is off the core or records a finding.
        ordered_limits{.items = test_items_ahead_per_job * std::size_t{std::max(jobs, 1u)}});

    for (event& e : events) {
        if (e.found) {
            record(std::move(*e.found));
            continue;
        }
        if (cancelled()) {
            report.stopped = true;
            break;
        }
        const file_job& job = files[e.file];
        entry_verdict outcome = results.next();
        // A check cut short by the stop proves nothing either way.
        if (cancelled()) {
            report.stopped = true;
            break;
        }
        ++report.files;
        report.bytes += job.location.size;
        if (outcome.found && job.location.storage() == entry_storage::unknown)
            outcome.found->text =
                unknown_storage_message(archive.name(job.item), *job.location.storage_kind);
        if (outcome.found)
            record({job.path, std::move(outcome.found->text), outcome.found->level});
        crcs.add(job.path, outcome, [&] {
            return crc_evidently_kept(*file, job.location, archive.name(job.item));
        });
        if (options.progress) {
            progress.files_done = report.files;
            progress.bytes_done = report.bytes;
            progress.current = &job.path;
            options.progress(progress);
        }
    }
    results.stop();
    if (!report.stopped)
        crcs.finish();

    if (digests && !report.stopped) {
        if (digest_thread.joinable())
            digest_thread.join();
        else
            run_digests();
        if (digest_error)
            std::rethrow_exception(digest_error);
        report.stopped = cancelled();
        if (!report.stopped)
            for (problem& p : digest_problems)
                record({std::string(), std::move(p.text), p.level});
    }
    if (file->changed_on_disk())
        throw std::runtime_error(archive_changed_message);
    return report;
}

std::string summary_text(const test_report& report, bool grouped)
{
    const auto counted = [grouped](std::uint64_t n, const char* one, const char* many) {
        return grouped ? format_count(n) + ' ' + (n == 1 ? one : many) : plural(n, one, many);
    };
    std::string text = counted(report.files, "file", "files") + ", " +
                       counted(report.bytes, "byte", "bytes") +
                       (report.stopped ? " tested before the test was stopped: "
                                       : " tested: ");
    const std::size_t damage = report.damage_count();
    const std::size_t warnings = report.warning_count();
    text += damage == 0 ? std::string(report.stopped ? "no problems found so far"
                                                     : "no problems found")
                        : counted(damage, "problem", "problems");
    if (warnings > 0)
        text += ", " + counted(warnings, "warning", "warnings");
    return text;
}
