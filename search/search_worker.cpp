// The search thread: one request at a time, the newest wins.
#include "search/search_worker.h"

namespace {

// The index reads names from the archive, so the two live and go together.
struct indexed_archive {
    std::shared_ptr<Archive> archive;
    // Comes after archive: the constructor dereferences archive to build the index, and
    // destruction in reverse order ends the index first.
    search_index index;

    indexed_archive(std::shared_ptr<Archive> a, const std::atomic<bool>* cancel)
        : archive(std::move(a)), index(*archive, cancel)
    {
    }
};

} // namespace

search_worker::search_worker(deliver_function deliver)
    : deliver_(std::move(deliver)),
      worker_({
          .build = [](std::shared_ptr<Archive> archive, const std::atomic<bool>* cancel)
              -> std::shared_ptr<const search_index> {
              auto built = std::make_shared<indexed_archive>(std::move(archive), cancel);
              // Points at the index but shares ownership of the whole indexed_archive, so whoever
              // holds the index keeps the archive alive.
              return {built, &built->index};
          },
          .answer = [this](const std::shared_ptr<const search_index>& index, std::wstring text,
                           std::uint64_t mine, const std::atomic<std::uint64_t>& generation) {
              answer(index, std::move(text), mine, generation);
          },
          .forget = [this] {
              // Hits belong to the index they came from; narrowing them against another one would
              // yield wrong files.
              last_query_.reset();
              last_hits_.clear();
          },
      })
{
}

search_worker::~search_worker() = default;

void search_worker::set_archive(std::shared_ptr<Archive> archive)
{
    worker_.set_source(std::move(archive));
}

std::uint64_t search_worker::request(std::wstring text)
{
    return worker_.request(std::move(text));
}

void search_worker::prepare()
{
    worker_.prepare();
}

void search_worker::cancel()
{
    worker_.cancel();
}

void search_worker::answer(const std::shared_ptr<const search_index>& index, std::wstring text,
                           std::uint64_t mine, const std::atomic<std::uint64_t>& generation)
{
    search_query query(text);
    const bool narrow = last_query_ && query.refines(*last_query_);
    auto hits = search_files(*index, query, narrow ? &last_hits_ : nullptr, &generation, mine);
    // An abandoned search leaves last_query_ and last_hits_ as they were, still a matching pair to
    // narrow from.
    if (!hits)
        return;
    // Stored even when the answer was overtaken, because it is complete; the hits are copied since
    // the delivery below moves the originals away.
    last_query_ = query;
    last_hits_ = *hits;
    if (generation.load() == mine)
        deliver_({mine, std::move(text), index, std::move(*hits)});
}
