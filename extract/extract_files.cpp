// Files side by side: unique safe names, then one staged write each.
#include "extract/extract_files.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include "archive/content_buffers.h"
#include "archive/name_text.h"
#include "extract/inflate_ahead.h"
#include "extract/native_path.h"
#include "extract/output_directory.h"
#include "extract/path_component.h"
#include "extract/write_entry.h"

namespace {

// Paths arrive as UTF-8; the progress display takes wide text.
std::wstring wide_text(const std::string& utf8)
{
    std::wstring out;
    // Each pass decodes one character and moves i past all the bytes it used.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow, and the mask below keeps its payload bits.
        // For C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives E9.
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        // The bound on j ends a sequence cut short by the end of the text without reading past it.
        std::size_t j = i + 1;
        for (int k = 0; k < extra && j < utf8.size(); ++k, ++j)
            c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        out.push_back(static_cast<wchar_t>(c));
        i = j;
    }
    return out;
}

} // namespace

std::vector<std::wstring> side_by_side_names(const Archive& archive,
                                             const std::vector<chosen_file>& files,
                                             name_rules rules)
{
    std::vector<std::wstring> names;
    names.reserve(files.size());
    // One object serves the whole list, so each name is made unique against those given out before
    // it. The result keeps the order of files: names[i] belongs to files[i].
    names_on_disk destination(rules);
    for (const chosen_file& file : files)
        names.push_back(destination.unique(name_text(archive.name(file.item))));
    return names;
}

extract_counts extract_files(const Archive& archive, const std::vector<chosen_file>& files,
                             std::string destination, extract_progress& progress, unsigned jobs,
                             existing_files existing)
{
    // Paths are built by plain concatenation, so the separator must be there. An empty destination
    // stays empty, since a lone '/' would mean the root directory.
    if (!destination.empty() && !is_path_separator(destination.back()))
        destination.push_back('/');
    const std::vector<std::wstring> names = side_by_side_names(archive, files);
    if (jobs == 0)
        jobs = default_job_count();
    // Declared before ahead, which is handed a reference to it, so it is destroyed after it.
    content_buffers buffers(run_buffer_limit(jobs));
    std::unique_ptr<inflate_ahead> ahead;
    if (jobs >= 2 && std::any_of(files.begin(), files.end(), [&](const chosen_file& file) {
            return worth_inflating_ahead(archive, file.item);
        })) {
        // The list must follow the order of the writing loop. Each file gets directory index 0,
        // the single empty path: three files give {0, 0, 0}. The indexes are counted before items
        // is moved away.
        std::vector<const void*> items;
        items.reserve(files.size());
        for (const chosen_file& file : files)
            items.push_back(file.item);
        // Every file goes straight into the destination.
        output_directories directories{
            {std::string()}, std::vector<std::uint32_t>(items.size(), 0), destination};
        ahead = std::make_unique<inflate_ahead>(archive, std::move(items), jobs, buffers,
                                                std::move(directories));
    }
    // Opened once, as the user named it: the names written in it are single components.
    const output_directory into = output_directory::open(destination);
    extract_counts counts;
    progress.range(files.size() > INT_MAX ? INT_MAX : static_cast<int>(files.size()));
    // Lives outside the try block so the final error can still name the last file reached.
    std::string current;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            current = files[i].archive_path;
            // The clamp comes before the addition, so i + 1 cannot overflow an int.
            progress.value(i >= INT_MAX ? INT_MAX : static_cast<int>(i + 1));
            progress.status(wide_text(current));
            progress.yield();
            if (progress.stop_requested()) {
                counts.stopped = true;
                break;
            }
            const chosen_file& file = files[i];
            const std::string name = native_path_text(names[i]);
            const std::optional<std::string> target =
                into ? name_for_new_file(into, name, existing) : name;
            if (!target) {
                // ahead was given every file, so a skipped one must be taken from it too.
                if (ahead)
                    ahead->take(file.item);
                ++counts.skipped;
                progress.skipped(archive.property(file.item, file_property::size).value_or(0));
                continue;
            }
            if (*target != name)
                ++counts.renamed;
            const std::uint64_t bytes =
                write_planned_entry(archive, ahead.get(), buffers, file.item, into, *target,
                                    destination + *target, current);
            // Reached only once the write has returned, so a file that throws is not counted.
            progress.written(bytes);
            ++counts.files;
            counts.bytes += bytes;
        }
    } catch (const std::runtime_error&) {
        // An error from a changed archive is dropped here, and the check below throws in its
        // place. That check also covers runs that finished or stopped without an error.
        if (!archive_changed_on_disk(archive))
            throw;
    }
    if (archive_changed_on_disk(archive))
        throw std::runtime_error("The archive changed on disk while " + current + " was read");
    return counts;
}
