// Deep hierarchies that cost little to store: 3000 levels below one 200-byte name. Listing a
// folder of such an archive, testing it, and extracting it (which must refuse the paths the
// system cannot take, before anything is written) stay within bounds that follow the
// archive's size, not the square of its depth.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "../extract/run_fixture.h"
#include "testsupport/hostile_trees.h"
#include "tests/cli/cli_child.h"

namespace {

using namespace extract_test;
using cli_test::child_result;
using cli_test::run_child;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Five seconds of CPU and, where no sanitizer reserves its shadow memory, 512 MiB of address
// space: the runs below took 1.6 to 2.8 GB, or 10 to 15 seconds, before; now each takes well
// under a second and 10 MB.
cli_test::child_setup bounded()
{
    cli_test::child_setup setup;
    setup.cpu_seconds = 5;
    if (!sanitized)
        setup.address_space = 512ull << 20;
    return setup;
}

TEST(DeepHierarchy, FolderListTestAndRefusedExtraction)
{
    scratch_dir scratch;
    const std::string folder = scratch / "game";
    fs::create_directory(folder);
    const std::string archive = folder + "/deep.sga";
    sga_test::ArchiveSpec recipe = sga_test::deep_shared_name_tree(3000, 200);
    recipe.record_paths = false;
    sga_test::write_file(archive, sga_test::build_archive(recipe));

    const child_result list = run_child({"list", folder}, bounded());
    EXPECT_EQ(list.status, 0) << list.err.substr(0, 300);
    EXPECT_NE(list.out.find("/bottom.dds\n"), std::string::npos);

    const child_result test = run_child({"test", archive}, bounded());
    EXPECT_EQ(test.status, 0) << test.err.substr(0, 300);

    for (const std::string& source : {archive, folder}) {
        SCOPED_TRACE(source);
        const std::string out = scratch / "out";
        const child_result extract = run_child({"extract", source, "-o", out}, bounded());
        EXPECT_EQ(extract.status, 1);
        EXPECT_NE(extract.err.find(std::string(": ") + std::strerror(ENAMETOOLONG)),
                  std::string::npos)
            << extract.err.substr(0, 300);
        EXPECT_FALSE(fs::exists(out + "/Deep")) << "refused before anything was written";
        fs::remove_all(out);
    }
}

} // namespace
