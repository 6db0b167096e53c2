// The sample archive shipped for newcomers opens and every file in it can be read.
#include <gtest/gtest.h>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "io/mapped_file.h"

namespace {

using namespace core_test;

TEST(SampleArchive, OpensWithEveryFileReadable)
{
    auto file = open_mapped_file(TARNWICK_SAMPLE_ARCHIVE);
    ASSERT_TRUE(file) << TARNWICK_SAMPLE_ARCHIVE;
    auto archive = open_archive(file);
    EXPECT_EQ(archive->info().version, 7u);
    EXPECT_EQ(directory_names(*archive, nullptr), std::vector<std::string>{"Sample"});
    const void* data = find_directory(*archive, nullptr, {"Sample", "data"});
    EXPECT_EQ(directory_names(*archive, data), (std::vector<std::string>{"art", "text", "empty", "units"}));

    // Walk everything: each file's content has its recorded size, stored or inflated.
    std::vector<const void*> pending{nullptr};
    std::size_t files = 0;
    while (!pending.empty()) {
        const void* item = pending.back();
        pending.pop_back();
        for (const void* dir : items(archive->directories(item)))
            pending.push_back(dir);
        for (const void* f : items(archive->files(item))) {
            ++files;
            auto content = archive->open_file(f);
            ASSERT_TRUE(content) << item_name(*archive, f);
            EXPECT_EQ(read_all(*content).size(), archive->property(f, file_property::size))
                << item_name(*archive, f);
            EXPECT_EQ(archive->file_block(f).length(), 20u);
        }
    }
    EXPECT_EQ(files, 11u);
}

} // namespace
