// The sample tree: stored and compressed entries, an empty directory, two levels of nesting.
#include "sample_tree.h"

#include "run_fixture.h"

namespace extract_test {

// The writer numbers directories breadth first: root 0, art 1, empty 2, deep 3. sample_directory
// repeats these numbers, so adding or moving a directory here means changing the enum too.
sga_test::ArchiveSpec sample_archive(unsigned version)
{
    using sga_test::Storage;
    using sga_test::to_bytes;
    // Inner directories are described first because each is copied into its parent. The patterns
    // use the seeds 3, 2 and 1, so that content written under the wrong name shows.
    sga_test::DirSpec deep{.name = "deep",
                           .files = {{.name = "deep.txt",
                                      .content = pattern(5000, 3),
                                      .storage = Storage::zlib}}};
    sga_test::DirSpec art{.name = "art",
                          .files = {{.name = "logo.ucs",
                                     .content = pattern(3000, 2),
                                     .storage = Storage::gzip},
                                    {.name = "notes.txt", .content = to_bytes("notes\n")}},
                          .dirs = {{.name = "empty"}, deep}};
    sga_test::DirSpec root{.files = {{.name = "readme.txt", .content = to_bytes("Read me\n")},
                                     {.name = "packed.bin",
                                      .content = pattern(70000, 1),
                                      .storage = Storage::zlib},
                                     {.name = "caf\xE9.txt", .content = to_bytes("menu")}},
                           .dirs = {art}};
    return {.version = version, .entry_points = {{.name = "data", .root = root}}};
}

} // namespace extract_test
