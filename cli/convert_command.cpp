// tarnwick-cli convert: the chunk files and string tables below the given paths turned into
// files anyone can open (textures as PNG, game data tables as JSON, string tables as UTF-8
// text), written under a destination with the archive's paths. Conversion runs on every core;
// the files are written in archive order, each whole or not at all, none outside the
// destination.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "archive/name_text.h"
#include "cli/archive_path.h"
#include "cli/commands.h"
#include "cli/entry_bytes.h"
#include "cli/file_arguments.h"
#include "cli/png_file.h"
#include "cli/terminal_text.h"
#include "extract/descriptor_write.h"
#include "extract/output_directory.h"
#include "extract/path_component.h"
#include "extract/staged_file.h"
#include "extract/tree_walk.h"
#include "formats/format_error.h"
#include "formats/game_data.h"
#include "formats/game_data_json.h"
#include "formats/name_list.h"
#include "formats/string_table.h"
#include "formats/texture.h"
#include "parallel/job_count.h"
#include "parallel/ordered_results.h"
#include "search/search_index.h"

namespace {

// Turns a list of arguments into converted files in two phases. make_plan first resolves the
// arguments into a plan, which holds one conversion per distinct file with its output path already
// settled. run_convert then hands the plan to ordered_results, whose workers call convert, and
// takes the results back in plan order on its own thread, where directories are made, files
// written and messages printed. A file that fails to convert or to be written is reported and
// counted, and the run goes on; a bad argument, name list or destination ends it before the first
// conversion.
enum class kind { other, game_data, string_table, texture };

// Goes by the text after the last dot, so "unit.old.RGD" gives "rgd" and game_data. A name without
// a dot, or ending in one, is other.
kind kind_of(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return kind::other;
    std::string extension(name.substr(dot + 1));
    // Folds ASCII letters only, so the result does not depend on the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "rgd")
        return kind::game_data;
    if (extension == "ucs")
        return kind::string_table;
    if (extension == "rrtex" || extension == "rsh" || extension == "rtx" || extension == "wtp")
        return kind::texture;
    return kind::other;
}

// The result is added after the old extension, not in its place: "a.rtx" becomes "a.rtx.png",
// which keeps it apart from "a.rrtex" in the same directory. The empty string for other is not
// used, since plan::add drops those files first.
const char* new_extension(kind k)
{
    switch (k) {
    case kind::game_data: return ".json";
    case kind::string_table: return ".txt";
    case kind::texture: return ".png";
    case kind::other: break;
    }
    return "";
}

// One file to convert. `item` is the archive's own handle for it, so the archive must outlive the
// plan.
struct conversion {
    const void* item;
    std::string archive_path; // what messages name
    std::string output;       // below the destination, safe components joined with '/'
    kind what;
};

// What a worker hands back. An empty `error` marks success, and only then are `bytes` written;
// `warnings` do not stop the file from being written.
struct converted {
    std::vector<unsigned char> bytes;
    std::string error;
    std::vector<std::string> warnings;
};

// Goes through wide text, the form the path rules work on, and back to the narrow form used for
// output.
std::string safe_relative(const std::string& archive_path)
{
    return native_path_text(safe_relative_path(name_text(archive_path)));
}

// The work list. The order of the add calls is the order in which files are converted, reported
// and written.
class plan {
public:
    void add(const void* item, const std::string& archive_path, std::string output)
    {
        const std::size_t slash = archive_path.rfind('/');
        const kind k = kind_of(archive_path.substr(slash == std::string::npos ? 0 : slash + 1));
        // Tested before the kind, so a file reached through two arguments is counted once even
        // when it is skipped. The first argument to reach it decides its paths.
        if (!seen_.insert(item).second)
            return;
        if (k == kind::other) {
            ++skipped;
            return;
        }
        // The new extension goes on before unique, so clashes are judged on the final name.
        conversions.push_back({item, archive_path, unique(std::move(output) + new_extension(k)), k});
    }

    std::vector<conversion> conversions;
    std::size_t skipped = 0;

private:
    // Two files whose outputs would meet (names the system cannot hold made safe alike, or
    // names that differ in case where the system ignores it) each keep a file of their own: the
    // later one numbered, as extraction numbers files side by side.
    std::string unique(std::string output)
    {
        const std::wstring wide = name_text(output);
        const std::wstring key = name_key(wide);
        if (taken_.insert(key).second)
            return output;
        const std::size_t slash = wide.rfind(L'/');
        const std::wstring directory = slash == std::wstring::npos ? L"" : wide.substr(0, slash + 1);
        const std::wstring name = wide.substr(slash == std::wstring::npos ? 0 : slash + 1);
        // `n` refers to the map's value, so the count outlives the call. With three outputs of one
        // key, the first keeps its name, the second gets number 2, and the third finds 2 taken and
        // gets 3. Each numbered name is claimed in taken_ as well, so a later file that really
        // bears that name is numbered in turn.
        for (std::size_t& n = next_.try_emplace(key, 2).first->second;; ++n) {
            const std::wstring candidate = directory + numbered_name(name, n);
            if (taken_.insert(name_key(candidate)).second)
                return native_path_text(candidate);
        }
    }

    // Items already offered to add, skipped ones included.
    std::unordered_set<const void*> seen_;
    // Holds the name_key of each output given out, not the output itself, so that names the key
    // treats as equal clash.
    std::unordered_set<std::wstring> taken_;
    // For each clashing key, the number to try first next time.
    std::unordered_map<std::wstring, std::size_t> next_;
};

// Passes each file of a directory walk to the plan. Two prefixes are kept because the path shown
// in messages and the path written to disk can differ. Directories are ignored: they are made when
// a file is written into them, so one without convertible files leaves nothing behind.
class collecting_visitor final : public tree_visitor {
public:
    collecting_visitor(plan& into, std::string shown_prefix, std::string output_prefix)
        : into_(into), shown_prefix_(std::move(shown_prefix)),
          output_prefix_(std::move(output_prefix))
    {
    }
    void directory(const void*, const std::string&, const std::wstring&, const item_range&,
                   const item_range&) override
    {
    }
    bool wants_directory_paths() const override { return false; }
    void file(const void* item, const std::string& path, const std::wstring&) override
    {
        into_.add(item, shown_prefix_ + path, output_prefix_ + path);
    }

private:
    plan& into_;
    std::string shown_prefix_, output_prefix_;
};

// Resolves the arguments in the order given. Without arguments, a single empty one stands for the
// whole archive.
plan make_plan(const Archive& archive, const std::vector<std::string>& arguments)
{
    plan p;
    // Shared by all patterns of the run and built by the first, so a run without patterns builds
    // none.
    std::unique_ptr<search_index> index;
    const std::vector<std::string> everything{std::string()};
    for (const std::string& argument : arguments.empty() ? everything : arguments) {
        if (is_pattern(argument)) {
            for_each_match(archive, index, argument, [&p](const void* item, const std::string& path) {
                p.add(item, path, safe_relative(path));
            });
            continue;
        }
        const found_item found = find_item(archive, argument);
        const std::string shown = normalized_path(argument);
        if (found.is_file) {
            p.add(found.item, shown, safe_relative(shown));
            continue;
        }
        const std::string output = safe_relative(shown);
        // The slash is added only after a prefix that is not empty; for the whole archive the
        // paths would otherwise start with '/' and have an empty first level.
        collecting_visitor visitor(p, shown.empty() ? shown : shown + '/',
                                   output.empty() ? output : output + '/');
        walk_tree(archive, found.item, visitor);
    }
    return p;
}

formats::name_list read_names(const std::string& path)
{
    // Built from char8_t text so that the path is taken as UTF-8 whatever the platform's narrow
    // encoding is.
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                     std::ios::binary);
    if (!in)
        throw std::runtime_error("Could not open the name list " + path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        throw std::runtime_error("Could not read the name list " + path);
    formats::name_list names = formats::name_list::parse(text);
    // Problems in the list are only warnings; the names that could be parsed are still used.
    for (const std::string& problem : names.problems())
        std::fprintf(stderr, "tarnwick-cli: warning: %s: %s\n", printable(path).c_str(),
                     printable(problem).c_str());
    return names;
}

std::vector<unsigned char> bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Runs on the workers, so it prints nothing and changes no shared state; `names` is only read and
// may be null. Exceptions become `error`, so one damaged file does not end the run.
converted convert(const Archive& archive, const conversion& c, const formats::name_list* names)
{
    converted out;
    try {
        // Must live until decoding is done, because the span in it points into memory that
        // `content.keep` holds.
        const entry_bytes content = read_entry_bytes(archive, c.item, c.archive_path);
        switch (c.what) {
        case kind::game_data: {
            const formats::game_data table = formats::read_game_data(content.bytes, names);
            out.bytes = bytes_of(formats::game_data_json(table.root) + '\n');
            out.warnings = table.warnings;
            break;
        }
        case kind::string_table: {
            const formats::string_table table = formats::read_string_table(content.bytes);
            out.bytes = bytes_of(formats::string_table_text(table));
            out.warnings = table.problems;
            break;
        }
        case kind::texture: {
            const formats::texture_picture picture = formats::decode_texture(content.bytes);
            out.bytes = png_of_rgba(picture.width, picture.height, picture.rgba);
            break;
        }
        case kind::other: break;
        }
    } catch (const std::exception& error) {
        out.error = error.what();
    }
    return out;
}

// Repeats until all is written, as one call may take only a part: if 4 of 10 bytes go out, the
// next call offers the 6 from offset 4. An interrupted call is retried, and a result of 0 counts
// as failure, which keeps the loop from spinning.
void write_all(int fd, const std::vector<unsigned char>& bytes, const std::string& shown)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::ptrdiff_t n = write_some(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("Could not write " + shown);
        done += static_cast<std::size_t>(n);
    }
}

// Makes each directory of `relative` (not empty) that this run has not made yet, one level at a
// time, and returns the last, reached without following a link.
output_directory directory_below(const output_directory& root, const std::string& relative,
                                 std::unordered_set<std::string>& made)
{
    // For "a/b/c" the loop makes "a" and "a/b"; the last level is left to the return statement.
    for (std::size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        const std::string level = relative.substr(0, slash);
        if (made.insert(level).second)
            root.make_below(level);
    }
    // Recorded so that deeper paths skip this level later. make_below is still called each time,
    // since the caller needs the directory it returns.
    made.insert(relative);
    return root.make_below(relative);
}

} // namespace

int run_convert(const Archive& archive, const std::vector<std::string>& arguments,
                const std::string& destination, const std::optional<std::string>& names_path,
                unsigned jobs)
{
    // Everything is looked up before anything is written.
    const plan p = make_plan(archive, arguments);
    // Read before the destination is made, so a name list that cannot be opened leaves the disk as
    // it was.
    std::optional<formats::name_list> names;
    if (names_path)
        names = read_names(*names_path);
    ensure_directory(destination);
    const output_directory root = output_directory::open(destination);
    if (!root)
        throw std::runtime_error("Could not open directory " + destination);

    const std::vector<file_identity> keep = archive_identities(archive);
    const formats::name_list* list = names ? &*names : nullptr;
    // Declared after the plan and the name list, which its callbacks use by reference, so it is
    // destroyed before them.
    ordered_results<converted> results(
        jobs == 0 ? default_job_count() : jobs, p.conversions.size(),
        [&](std::size_t i) { return convert(archive, p.conversions[i], list); },
        [&](std::size_t i) {
            return std::uint64_t{
                archive.property(p.conversions[i].item, file_property::size).value_or(0)};
        });

    std::unordered_set<std::string> made;
    std::size_t written = 0, failed = 0;
    const auto report = [](const std::string& text) {
        // Flushed first so that output and messages keep their order when both go to the same
        // place.
        std::fflush(stdout);
        std::fprintf(stderr, "tarnwick-cli: %s\n", printable(text).c_str());
    };
    for (const conversion& c : p.conversions) {
        // Taken exactly once per conversion, before any `continue`; otherwise later results would
        // be paired with the wrong file.
        converted result = results.next();
        for (const std::string& warning : result.warnings)
            report("warning: " + c.archive_path + ": " + warning);
        if (!result.error.empty()) {
            ++failed;
            report("Could not convert " + c.archive_path + ": " + result.error);
            continue;
        }
        // "data/ui/a.rtx.png" splits into "data/ui" and "a.rtx.png"; without a slash the file goes
        // straight into the root.
        const std::size_t slash = c.output.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : c.output.substr(0, slash);
        const std::string name = c.output.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string shown = root.path() + c.output;
        try {
            // Declared outside the `if` and before the staged file, so that it is still open while
            // that file uses it.
            output_directory below;
            if (!directory.empty())
                below = directory_below(root, directory, made);
            staged_file output(directory.empty() ? root : below, name, shown, keep);
            write_all(output.descriptor(), result.bytes, shown);
            // Reached only when every byte was written; a throw before this leaves the output
            // uncommitted.
            output.commit();
            ++written;
        } catch (const std::runtime_error& error) {
            ++failed;
            report(std::string("Could not convert ") + c.archive_path + ": " + error.what());
        }
    }
    // Checked after the last read, so that a change at any point of the run is noticed. Files
    // already written stay, but no summary is printed.
    if (archive_changed_on_disk(archive))
        throw std::runtime_error(archive_changed_message);
    std::printf("%zu converted, %zu skipped (not a texture, game data table or string table), "
                "%zu failed\n",
                written, p.skipped, failed);
    // Skipped files and warnings leave the status at 0.
    return failed == 0 ? 0 : 1;
}
