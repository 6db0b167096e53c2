// Counting a run's files and bytes, and its clashes with what is on disk, before it starts.
#include "extract/run_plan.h"

#include <stdexcept>

#include "extract/existing_files.h"
#include "extract/output_directory.h"
#include "extract/tree_walk.h"

namespace {

class plan_visitor final : public tree_visitor {
public:
    plan_visitor(const Archive& archive, const std::string& destination, std::string prefix,
                 bool look_on_disk)
        : archive_(archive), destination_(destination), prefix_(std::move(prefix)),
          look_on_disk_(look_on_disk)
    {
    }

    void directory(const void*, const std::string& path, const std::wstring&, const item_range&,
                   const item_range& files) override
    {
        // Only a directory with files is looked for; one that is missing holds no clashes.
        if (look_on_disk_ && files.count > 0)
            on_disk_ = output_directory::open_below(destination_, prefix_ + path);
        else
            on_disk_ = output_directory();
    }

    void file(const void* item, const std::string& path, const std::wstring&) override
    {
        ++plan.files;
        plan.bytes += archive_.property(item, file_property::size).value_or(0);
        if (on_disk_ && existing_file(on_disk_, path.substr(path.rfind('/') + 1)))
            ++plan.existing;
    }

    run_plan plan;

private:
    const Archive& archive_;
    const std::string& destination_;
    std::string prefix_;
    bool look_on_disk_;
    output_directory on_disk_;
};

} // namespace

run_plan plan_directory_run(const Archive& archive, const void* item,
                            const std::string& destination, const std::string& inside,
                            bool look_on_disk)
{
    plan_visitor visitor(archive, destination, inside.empty() ? std::string() : inside + '/',
                         look_on_disk);
    try {
        walk_tree(archive, item, visitor);
    } catch (const std::runtime_error&) {
        // The run meets the same damage at the same place and says so.
    }
    return visitor.plan;
}
