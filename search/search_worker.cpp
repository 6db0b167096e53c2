// The search thread: one request at a time, the newest wins.
#include "search/search_worker.h"

namespace {

// The index reads names from the archive, so the two live and go together.
struct indexed_archive {
    std::shared_ptr<Archive> archive;
    search_index index;

    indexed_archive(std::shared_ptr<Archive> a, const std::atomic<bool>* cancel)
        : archive(std::move(a)), index(*archive, cancel)
    {
    }
};

} // namespace

search_worker::search_worker(deliver_function deliver) : deliver_(std::move(deliver))
{
    thread_ = std::thread([this] { run(); });
}

search_worker::~search_worker()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++generation_;
        stop_building_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void search_worker::set_archive(std::shared_ptr<Archive> archive)
{
    std::lock_guard lock(mutex_);
    archive_ = std::move(archive);
    archive_changed_ = true;
    pending_.reset();
    ++generation_;
    stop_building_ = true;
}

std::uint64_t search_worker::request(std::wstring text)
{
    std::uint64_t mine;
    {
        std::lock_guard lock(mutex_);
        mine = ++generation_;
        pending_ = std::move(text);
        pending_generation_ = mine;
    }
    wake_.notify_one();
    return mine;
}

void search_worker::prepare()
{
    {
        std::lock_guard lock(mutex_);
        prepare_ = true;
    }
    wake_.notify_one();
}

void search_worker::cancel()
{
    std::lock_guard lock(mutex_);
    pending_.reset();
    ++generation_;
}

void search_worker::run()
{
    std::shared_ptr<const search_index> index;
    std::optional<search_query> last_query;
    std::vector<std::uint32_t> last_hits;

    for (;;) {
        std::optional<std::wstring> text;
        std::uint64_t mine = 0;
        std::shared_ptr<Archive> archive;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_ || archive_changed_ || prepare_; });
            if (quit_)
                return;
            if (archive_changed_) {
                archive_changed_ = false;
                index.reset();
                last_query.reset();
                last_hits.clear();
                stop_building_ = false;
            }
            const bool build_only = prepare_ && !pending_;
            prepare_ = false;
            if (!pending_ && !build_only)
                continue;
            if (pending_) {
                text = std::move(*pending_);
                pending_.reset();
                mine = pending_generation_;
            }
            archive = archive_;
        }
        if (!archive)
            continue;

        if (!index) {
            auto built = std::make_shared<indexed_archive>(archive, &stop_building_);
            if (stop_building_.load())
                continue; // another archive came, or the worker is ending
            index = std::shared_ptr<const search_index>(built, &built->index);
            last_query.reset();
        }
        if (!text)
            continue;

        search_query query(*text);
        const bool narrow = last_query && query.refines(*last_query);
        auto hits = search_files(*index, query, narrow ? &last_hits : nullptr, &generation_, mine);
        if (!hits)
            continue;
        last_query = query;
        last_hits = *hits;
        if (generation_.load() == mine)
            deliver_({mine, std::move(*text), index, std::move(*hits)});
    }
}
