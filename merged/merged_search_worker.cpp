// The merged view's search thread: one request at a time, the newest wins.
#include "merged/merged_search_worker.h"

// Searches a merged archive in the background: worker_ builds the index and hands it with the
// request's text to answer, which runs the search, resolves each hit to a merged handle and
// delivers both lists together. The request's number travels along as mine, and once generation
// differs from it the work ends without a delivery.
merged_search_worker::merged_search_worker(deliver_function deliver)
    : deliver_(std::move(deliver)),
      worker_({
          .build = [](std::shared_ptr<const MergedArchive> archive,
                      const std::atomic<bool>* cancel) -> std::shared_ptr<const merged_search_index> {
              return std::make_shared<const merged_search_index>(std::move(archive), cancel);
          },
          .answer = [this](const std::shared_ptr<const merged_search_index>& index,
                           std::wstring text, std::uint64_t mine,
                           const std::atomic<std::uint64_t>& generation) {
              answer(index, std::move(text), mine, generation);
          },
          .forget = {},
      })
{
}

merged_search_worker::~merged_search_worker() = default;

void merged_search_worker::set_archive(std::shared_ptr<const MergedArchive> archive)
{
    worker_.set_source(std::move(archive));
}

std::uint64_t merged_search_worker::request(std::wstring text)
{
    return worker_.request(std::move(text));
}

void merged_search_worker::prepare()
{
    worker_.prepare();
}

void merged_search_worker::cancel()
{
    worker_.cancel();
}

void merged_search_worker::answer(const std::shared_ptr<const merged_search_index>& index,
                                  std::wstring text, std::uint64_t mine,
                                  const std::atomic<std::uint64_t>& generation)
{
    auto hits = search_merged(*index, search_query(text), &generation, mine);
    if (!hits)
        return;
    // Finding the handles merges the directories on the way: here, not on the window's
    // thread, and abandoned as soon as a newer request comes.
    std::vector<const void*> handles;
    handles.reserve(hits->size());
    for (const merged_hit& hit : *hits) {
        // Looks at the counter for hits 0, 1024, 2048 and so on, not for each one.
        if ((handles.size() & 1023) == 0 && generation.load() != mine)
            break;
        handles.push_back(index->handle(hit));
    }
    // The break above leaves fewer handles than hits. Both lists go out only at equal length,
    // because handles[i] belongs to hits[i].
    if (generation.load() == mine && handles.size() == hits->size())
        deliver_({mine, index, std::move(*hits), std::move(handles)});
}
