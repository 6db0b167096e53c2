// The content search's thread: the files chosen in each archive, searched on every core, and
// the rows handed over a batch at a time.
#include "merged/content_search_worker.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "search/content_excerpt.h"
#include "search/content_search.h"
#include "search/content_targets.h"

namespace {

// How often counts alone are handed over while a search runs; rows go at once.
constexpr auto progress_interval = std::chrono::milliseconds(100);

// Thrown by batcher::add out of the found and failed callbacks, so it unwinds search_contents and
// ends the loop over members in answer. It has no base class, so the handler for
// std::runtime_error there cannot take the limit for an error.
struct row_limit_reached {};

} // namespace

// Counts the rows of one request and posts them with the counts as they stand.
class content_search_worker::batcher {
public:
    // The scope goes out with every update, so whoever takes one shares ownership of the archive
    // its rows came from, even after the worker has been given another.
    batcher(content_search_worker& worker, std::uint64_t mine,
                   std::shared_ptr<const content_search_scope> scope, std::size_t files_total)
        : worker_(worker), mine_(mine)
    {
        counts_.generation = mine;
        counts_.scope = std::move(scope);
        counts_.files_total = files_total;
    }

    void add(content_search_row row)
    {
        // Tested before counting: exactly row_limit rows go out, and the limit is reported only
        // when one more turns up. Unreadable rows use up the limit too.
        if (rows_ == content_search_worker::row_limit)
            throw row_limit_reached{};
        ++rows_;
        if (row.what != content_search_row::kind::unreadable) {
            ++counts_.hits;
            // Compares with the previous hit only, so the count is right as long as the hits of
            // one file arrive together: positions 4, 4, 7 in one member make three hits and two
            // matching files.
            if (!last_file_ || *last_file_ != std::pair{row.member, row.position}) {
                ++counts_.matching_files;
                last_file_ = std::pair{row.member, row.position};
            }
        }
        post([&](content_search_update& waiting) { waiting.rows.push_back(std::move(row)); },
             true);
    }

    // Posts nothing itself; the unreadable row added right after it carries the new count out.
    void failed() { ++counts_.failures; }

    void progress(std::size_t files_done)
    {
        counts_.files_done = files_done;
        // An empty function adds no rows. The counts still reach the inbox each time; only the
        // signal is held back to one per progress_interval.
        post({}, false);
    }

    // For setting the error or the limit before finish(), which is what posts them.
    content_search_update& last() { return counts_; }

    void finish()
    {
        counts_.finished = true;
        post({}, true);
    }

private:
    void post(const std::function<void(content_search_update&)>& rows, bool urgent)
    {
        worker_.post(
            mine_,
            [&](content_search_update& waiting) {
                // Counts are running totals and replace the waiting ones, while rows pile up until
                // taken. Assigning counts_ would wipe the untaken rows, so they are moved aside
                // first: with three rows waiting, a fourth leaves four rows and the newest counts.
                std::vector<content_search_row> kept = std::move(waiting.rows);
                waiting = counts_;
                waiting.rows = std::move(kept);
                if (rows)
                    rows(waiting);
            },
            urgent);
    }

    content_search_worker& worker_;
    const std::uint64_t mine_;
    content_search_update counts_; // never holds rows
    // Rows of every kind, so it can exceed counts_.hits.
    std::size_t rows_ = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> last_file_;
};

content_search_scope::content_search_scope(std::shared_ptr<const Archive> archive,
                                           const std::atomic<bool>* cancel)
    : archive_(std::move(archive))
{
    // Exactly one of merged_ and index_ is set here, and the other methods choose their branch by
    // merged_. A plain archive acts as a single member numbered 0.
    if (auto merged = std::dynamic_pointer_cast<const MergedArchive>(archive_))
        merged_ = std::make_unique<const merged_search_index>(std::move(merged), cancel);
    else
        index_ = std::make_unique<search_index>(*archive_, cancel);
}

std::uint32_t content_search_scope::member_count() const
{
    return merged_ ? merged_->indexed_members() : 1;
}

const Archive& content_search_scope::member_archive(std::uint32_t member) const
{
    return merged_ ? *merged_->archive().member(member).archive : *archive_;
}

const search_index& content_search_scope::member_index(std::uint32_t member) const
{
    return merged_ ? merged_->member_index(member) : *index_;
}

// Empty for a plain archive, which answer takes as a sign to put no member name before an error.
std::string content_search_scope::from(std::uint32_t member) const
{
    return merged_ ? merged_->archive().member(member).relative_path : std::string();
}

const void* content_search_scope::handle(std::uint32_t member, std::uint32_t position) const
{
    return merged_ ? merged_->handle({member, position}) : index_->item(position);
}

std::vector<const void*> content_search_scope::directory_chain(std::uint32_t member,
                                                               std::uint32_t position) const
{
    if (!merged_)
        return index_->directory_chain(position);
    const void* file = handle(member, position);
    // A file without a handle in the merged view gets an empty chain.
    return file ? merged_->archive().directory_chain(file) : std::vector<const void*>();
}

content_search_worker::content_search_worker(ready_function ready, unsigned jobs)
    : ready_(std::move(ready)), jobs_(jobs),
      worker_({
          .build = [](std::shared_ptr<const Archive> archive, const std::atomic<bool>* cancel)
              -> std::shared_ptr<const content_search_scope> {
              return std::make_shared<const content_search_scope>(std::move(archive), cancel);
          },
          .answer = [this](const std::shared_ptr<const content_search_scope>& scope,
                           content_search_request request, std::uint64_t mine,
                           const std::atomic<std::uint64_t>& generation) {
              answer(scope, std::move(request), mine, generation);
          },
          .forget = {},
      })
{
}

content_search_worker::~content_search_worker() = default;

void content_search_worker::set_archive(std::shared_ptr<const Archive> archive)
{
    worker_.set_source(std::move(archive));
}

std::uint64_t content_search_worker::request(content_search_request request)
{
    return worker_.request(std::move(request));
}

void content_search_worker::cancel()
{
    worker_.cancel();
}

std::optional<content_search_update> content_search_worker::take()
{
    // Clearing signalled_ under the same lock that empties the inbox means a later post signals
    // again, so no update is left waiting unannounced.
    std::lock_guard lock(inbox_mutex_);
    signalled_ = false;
    std::optional<content_search_update> taken = std::move(inbox_);
    // Moving from an optional leaves it engaged, so it has to be emptied explicitly.
    inbox_.reset();
    // A newer request may have been made since the post, so the generation is checked here as
    // well.
    if (taken && taken->generation != worker_.latest())
        taken.reset();
    return taken;
}

void content_search_worker::post(std::uint64_t mine,
                                 const std::function<void(content_search_update&)>& change,
                                 bool urgent)
{
    bool signal = false;
    {
        std::lock_guard lock(inbox_mutex_);
        // Overtaken: take() would drop it anyway.
        if (worker_.latest() != mine)
            return;
        // Rows left by an earlier request must not mix with this one's.
        if (inbox_ && inbox_->generation != mine)
            inbox_.reset();
        if (!inbox_)
            inbox_.emplace();
        change(*inbox_);
        const auto now = std::chrono::steady_clock::now();
        // At most one signal is outstanding until take() is called; further posts just add to the
        // inbox. An urgent change skips the wait: after a signal at 0 ms and a take, progress at
        // 40 ms stays silent, but a row at 40 ms signals.
        if (!signalled_ && (urgent || now - last_signal_ >= progress_interval)) {
            signalled_ = true;
            last_signal_ = now;
            signal = true;
        }
    }
    // Called after the lock is released, so ready_ may call take() directly.
    if (signal)
        ready_();
}

void content_search_worker::answer(const std::shared_ptr<const content_search_scope>& scope,
                                   content_search_request request, std::uint64_t mine,
                                   const std::atomic<std::uint64_t>&)
{
    const std::atomic<bool>& stop = worker_.overtaken();
    const std::vector<std::string> patterns =
        request.pattern.empty() ? std::vector<std::string>() : std::vector{request.pattern};

    // A pattern need only select files in one of many archives.
    std::vector<content_selection> selections;
    std::size_t total = 0;
    // Files are selected in all members before any is searched, so files_total is known from the
    // first update.
    for (std::uint32_t m = 0; m < scope->member_count() && !stop.load(); ++m) {
        selections.push_back(select_content(scope->member_index(m), patterns));
        total += selections.back().targets.size();
    }
    // A loop cut short leaves a partial total, which could wrongly report that no file matches.
    if (stop.load())
        return;
    batcher batch(*this, mine, scope, total);
    if (!request.pattern.empty() && total == 0) {
        batch.last().error = "No file matches " + request.pattern;
        batch.finish();
        return;
    }

    // Files of the members already searched. With members of 10 and 5 files, 3 done in the second
    // is reported as 13 of 15.
    std::size_t files_before = 0;
    // Declared outside the try so that the handler can name the member that failed.
    std::uint32_t member = 0;
    try {
        for (; member < selections.size(); ++member) {
            const content_selection& selection = selections[member];
            content_search_options options;
            options.jobs = jobs_;
            options.cancel = &stop;
            // The member's own files, one after another, so a handle is found once per file.
            std::optional<std::size_t> last_file;
            const void* last_handle = nullptr;
            const auto row_of = [&](std::size_t file, content_search_row::kind what) {
                // `file` indexes the selection's targets and positions alike. The empty optional
                // differs from every index, so the first row always looks its handle up.
                if (last_file != file) {
                    last_file = file;
                    last_handle = scope->handle(member, selection.positions[file]);
                }
                content_search_row row;
                row.what = what;
                row.member = member;
                row.position = selection.positions[file];
                row.file = last_handle;
                row.path = shown_text(selection.targets[file].path);
                return row;
            };
            options.found = [&](const content_hit& hit) {
                content_search_row row = row_of(
                    hit.file, hit.binary ? content_search_row::kind::binary
                                         : content_search_row::kind::line);
                row.line = hit.line;
                if (!hit.binary)
                    row.text = content_excerpt(hit.text, request.query);
                batch.add(std::move(row));
            };
            options.failed = [&](std::size_t file, const std::string& message) {
                // Counted before the row is added, so the update that brings the row already
                // includes the failure.
                batch.failed();
                content_search_row row = row_of(file, content_search_row::kind::unreadable);
                row.text = shown_text(message);
                batch.add(std::move(row));
            };
            options.progress = [&](std::size_t done) { batch.progress(files_before + done); };
            const content_search_report report = search_contents(
                scope->member_archive(member), selection.targets, request.query, options);
            if (report.stopped)
                break;
            files_before += selection.targets.size();
        }
    } catch (const row_limit_reached&) {
        // Not an error: the rows already posted stand, and finish() still runs.
        batch.last().limited = true;
    } catch (const std::runtime_error& error) {
        const std::string from = scope->from(member);
        batch.last().error =
            shown_text((from.empty() ? std::string() : from + ": ") + error.what());
    }
    // Overtaken: the newer request speaks now.
    if (stop.load())
        return;
    batch.finish();
}
