// Helpers shared by the core tests: opening built archives, walking items by name, temp files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "testsupport/sga_writer.h"

namespace core_test {

inline constexpr const auto& all_versions = sga_test::supported_versions;

// The supported versions whose layout has what `wanted` looks for.
template <class Wanted>
std::vector<unsigned> versions_where(Wanted wanted)
{
    std::vector<unsigned> out;
    for (unsigned v : all_versions)
        if (wanted(sga_test::layout(v)))
            out.push_back(v);
    return out;
}

// Test names such as "v7" for suites parameterised by version.
std::string version_name(const testing::TestParamInfo<unsigned>& info);

std::shared_ptr<Archive> open_bytes(const sga_test::byte_buffer& bytes);
std::shared_ptr<Archive> open_built(const sga_test::BuiltArchive& built);

// The message of the exception that opening throws, or "" when it opens.
std::string open_error(const sga_test::byte_buffer& bytes);

std::string text(range<const char*> r);
std::string item_name(const Archive& archive, const void* item);

std::vector<const void*> items(const item_range& list);
std::vector<std::string> directory_names(const Archive& archive, const void* item);
std::vector<std::string> file_names(const Archive& archive, const void* item);

// Follows directory names from `item` (null: the root, whose children are entry points);
// fails the test and returns null when one is missing.
const void* find_directory(const Archive& archive, const void* item,
                           const std::vector<std::string>& names);
const void* find_file(const Archive& archive, const void* directory, const std::string& name);

// The whole content of an entry, mapped at once.
std::string read_all(File& file);

// A tree with stored, zlib and gzip files, an empty directory and three levels, in one entry
// point named "Main":  Main / {readme.txt, data / {art / {red.txt, blue.txt}, text / {story.txt,
// notes.txt}, empty}}.
sga_test::ArchiveSpec sample_spec(unsigned version);

// A fresh directory under the test temp directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
};

} // namespace core_test
