// The merged view's search thread: one request at a time, the newest wins.
#include "merged/merged_search_worker.h"

merged_search_worker::merged_search_worker(deliver_function deliver) : deliver_(std::move(deliver))
{
    thread_ = std::thread([this] { run(); });
}

merged_search_worker::~merged_search_worker()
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

void merged_search_worker::set_archive(std::shared_ptr<const MergedArchive> archive)
{
    std::lock_guard lock(mutex_);
    archive_ = std::move(archive);
    archive_changed_ = true;
    pending_.reset();
    ++generation_;
    stop_building_ = true;
}

std::uint64_t merged_search_worker::request(std::wstring text)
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

void merged_search_worker::prepare()
{
    {
        std::lock_guard lock(mutex_);
        prepare_ = true;
    }
    wake_.notify_one();
}

void merged_search_worker::cancel()
{
    std::lock_guard lock(mutex_);
    pending_.reset();
    ++generation_;
}

void merged_search_worker::run()
{
    std::shared_ptr<const merged_search_index> index;
    for (;;) {
        std::optional<std::wstring> text;
        std::uint64_t mine = 0;
        std::shared_ptr<const MergedArchive> archive;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_ || archive_changed_ || prepare_; });
            if (quit_)
                return;
            if (archive_changed_) {
                archive_changed_ = false;
                index.reset();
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
            auto built = std::make_shared<const merged_search_index>(archive, &stop_building_);
            if (stop_building_.load())
                continue; // another archive came, or the worker is ending
            index = std::move(built);
        }
        if (!text)
            continue;
        auto hits = search_merged(*index, search_query(*text), &generation_, mine);
        if (!hits)
            continue;
        // Finding the handles merges the directories on the way: here, not on the window's
        // thread, and abandoned as soon as a newer request comes.
        std::vector<const void*> handles;
        handles.reserve(hits->size());
        for (const merged_hit& hit : *hits) {
            if ((handles.size() & 1023) == 0 && generation_.load() != mine)
                break;
            handles.push_back(index->handle(hit));
        }
        if (generation_.load() == mine && handles.size() == hits->size())
            deliver_({mine, index, std::move(*hits), std::move(handles)});
    }
}
