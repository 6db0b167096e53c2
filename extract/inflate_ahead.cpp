// Inflating ahead: which entries are worth a worker, and how the writer takes them in order.
#include "extract/inflate_ahead.h"

#include "extract/write_entry.h"

bool worth_inflating_ahead(const Archive& archive, const void* item)
{
    const std::optional<entry_location> where = archive.locate(item);
    return where && !where->stored() && !where->encrypted &&
           where->size <= inflate_ahead_entry_limit;
}

inflate_ahead::inflate_ahead(const Archive& archive, std::vector<const void*> files,
                             unsigned jobs)
    : archive_(archive), files_(std::move(files)),
      results_(
          jobs, files_.size(),
          [this](std::size_t i) -> std::shared_ptr<File> {
              const void* item = files_[i];
              if (!worth_inflating_ahead(archive_, item))
                  return nullptr;
              // Messages name the item; the writer, which knows its path, opens it again.
              try {
                  return open_entry(archive_, item, std::string());
              } catch (const std::runtime_error&) {
                  return nullptr;
              }
          },
          // The inflated bytes a result holds until the writer takes it.
          [this](std::size_t i) -> std::uint64_t {
              const void* item = files_[i];
              return worth_inflating_ahead(archive_, item) ? archive_.locate(item)->size : 0;
          },
          ordered_limits{.items = 256, .cost = inflate_ahead_bytes})
{
}

inflate_ahead::~inflate_ahead() = default;

std::shared_ptr<File> inflate_ahead::take(const void* item, const std::string& item_path)
{
    const std::size_t index = results_.taken();
    if (!off_plan_ && (index >= files_.size() || files_[index] != item)) {
        off_plan_ = true;
        results_.stop();
    }
    if (off_plan_)
        return open_entry(archive_, item, item_path);
    std::shared_ptr<File> content = results_.next();
    return content ? content : open_entry(archive_, item, item_path);
}
