// Shared helpers for the extraction tests: scratch directories, built archives, trees on disk.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "extract/extract_progress.h"
#include "testsupport/sga_writer.h"

namespace extract_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class scratch_dir {
public:
    scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    ~scratch_dir();

    const std::string& path() const { return m_path; }
    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

std::shared_ptr<Archive> open_built(const sga_test::BuiltArchive& built);
// Writes the archive to `path` and opens it from there, mapped like the program maps archives.
std::shared_ptr<Archive> open_on_disk(const sga_test::BuiltArchive& built, const std::string& path);

// The names in `directory`, sorted; for seeing that no temporary file was left behind.
std::vector<std::string> names_in(const std::string& directory);

// Relative path -> file content, or "<dir>" for a directory (which ends in '/').
using disk_tree = std::map<std::string, std::string>;
disk_tree read_tree(const std::string& root);
// What extracting `dir` should leave in an empty destination, from the archive's description.
disk_tree expected_tree(const sga_test::DirSpec& dir);

std::string read_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

// Handles by name below `parent` (null for the entry points); fail the test when absent.
const void* child_directory(const Archive& archive, const void* parent, std::string_view name);
const void* child_file(const Archive& archive, const void* parent, std::string_view name);

// Points a directory record's sub-directory range at other records, for damaged hierarchies.
void set_sub_directories(sga_test::BuiltArchive& built, std::size_t directory, std::uint32_t first,
                         std::uint32_t end);
void set_files(sga_test::BuiltArchive& built, std::size_t directory, std::uint32_t first,
               std::uint32_t end);

sga_test::byte_buffer pattern(std::size_t length, unsigned seed = 0);

// Remembers every report, one line each: "range 4", "value 2", "status a.txt", "yield".
class recording_progress : public extract_progress {
public:
    std::vector<std::string> events;

    void range(int total) override;
    void value(int done) override;
    void status(const std::wstring& text) override;
    void yield() override;
};

} // namespace extract_test
