// The small archive tree that most extraction tests start from.
#pragma once

#include "testsupport/sga_writer.h"

namespace extract_test {

// Entry point "data": readme.txt (stored), packed.bin (zlib), caf\xE9.txt (a Windows-1252
// name), and art/ with logo.ucs (gzip), notes.txt, an empty directory and deep/deep.txt.
sga_test::ArchiveSpec sample_archive(unsigned version = 7);

// Indices of the sample's directory records, breadth-first as the writer lays them out.
enum sample_directory : std::size_t { root_dir = 0, art_dir = 1, empty_dir = 2, deep_dir = 3 };

} // namespace extract_test
