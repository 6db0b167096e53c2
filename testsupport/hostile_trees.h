// Archives whose hierarchy is cheap to store but expensive to walk naively: a deep chain of
// directories sharing one long name, and files whose names are long runs of "a/".
#pragma once

#include <cstddef>
#include <string>

#include "testsupport/sga_writer.h"

namespace sga_test {

// One entry point "Deep" with a chain of `levels` directories below its root, each with one
// sub-directory and no files, the last holding one file "bottom.dds". Every directory of the
// chain points at one stored name of `name_length` copies of `fill`, so the archive stays small
// while each level adds `name_length` bytes to a path.
ArchiveSpec deep_shared_name_tree(unsigned levels, std::size_t name_length, char fill = 'd');

// One entry point "Slash" whose root holds `count` files named `repeats` copies of "a/"
// followed by "x.txt" (a '/' is an ordinary byte in a stored name), and one "last.dds".
ArchiveSpec slash_name_tree(unsigned count, std::size_t repeats);

} // namespace sga_test
