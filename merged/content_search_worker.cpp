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

// How often a running search hands over what it found (its first row goes at once).
constexpr auto batch_interval = std::chrono::milliseconds(100);

struct row_limit_reached {};

// Gathers rows and counts and hands them over in batches, while the request is the latest.
class update_batcher {
public:
    update_batcher(const content_search_worker::deliver_function& deliver, std::uint64_t mine,
                   const std::atomic<std::uint64_t>& generation,
                   std::shared_ptr<const content_search_scope> scope, std::size_t files_total)
        : deliver_(deliver), mine_(mine), generation_(generation)
    {
        update_.generation = mine;
        update_.scope = std::move(scope);
        update_.files_total = files_total;
    }

    void add(content_search_row row)
    {
        if (rows_ == content_search_worker::row_limit)
            throw row_limit_reached{};
        ++rows_;
        if (row.what != content_search_row::kind::unreadable) {
            ++update_.hits;
            if (!last_file_ || *last_file_ != std::pair{row.member, row.position}) {
                ++update_.matching_files;
                last_file_ = std::pair{row.member, row.position};
            }
        }
        update_.rows.push_back(std::move(row));
        if (rows_ == 1)
            flush();
        else
            flush_when_due();
    }

    void failed() { ++update_.failures; }

    void progress(std::size_t files_done)
    {
        update_.files_done = files_done;
        flush_when_due();
    }

    content_search_update& last() { return update_; }

    void finish()
    {
        update_.finished = true;
        flush();
    }

private:
    void flush_when_due()
    {
        if (std::chrono::steady_clock::now() - last_flush_ >= batch_interval)
            flush();
    }

    void flush()
    {
        last_flush_ = std::chrono::steady_clock::now();
        if (generation_.load() != mine_)
            return;
        // The counts go with every update; the rows only once.
        std::vector<content_search_row> rows = std::move(update_.rows);
        update_.rows.clear();
        content_search_update out = update_;
        out.rows = std::move(rows);
        deliver_(std::move(out));
    }

    const content_search_worker::deliver_function& deliver_;
    const std::uint64_t mine_;
    const std::atomic<std::uint64_t>& generation_;
    content_search_update update_;
    std::size_t rows_ = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> last_file_;
    std::chrono::steady_clock::time_point last_flush_ = std::chrono::steady_clock::now();
};

} // namespace

content_search_scope::content_search_scope(std::shared_ptr<const Archive> archive,
                                           const std::atomic<bool>* cancel)
    : archive_(std::move(archive))
{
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
    return file ? merged_->archive().directory_chain(file) : std::vector<const void*>();
}

content_search_worker::content_search_worker(deliver_function deliver, unsigned jobs)
    : deliver_(std::move(deliver)), jobs_(jobs),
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

void content_search_worker::answer(const std::shared_ptr<const content_search_scope>& scope,
                                   content_search_request request, std::uint64_t mine,
                                   const std::atomic<std::uint64_t>& generation)
{
    const std::atomic<bool>& stop = worker_.overtaken();
    const std::vector<std::string> patterns =
        request.pattern.empty() ? std::vector<std::string>() : std::vector{request.pattern};

    // A pattern need only select files in one of many archives.
    std::vector<content_selection> selections;
    std::size_t total = 0;
    for (std::uint32_t m = 0; m < scope->member_count() && !stop.load(); ++m) {
        selections.push_back(select_content(scope->member_index(m), patterns));
        total += selections.back().targets.size();
    }
    if (stop.load())
        return;
    update_batcher batch(deliver_, mine, generation, scope, total);
    if (!request.pattern.empty() && total == 0) {
        batch.last().error = "No file matches " + request.pattern;
        batch.finish();
        return;
    }

    std::size_t files_before = 0;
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
