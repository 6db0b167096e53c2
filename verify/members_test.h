// Testing every archive of a merged view, one after the other, as one test.
#pragma once

#include "merged/merged_archive.h"
#include "verify/archive_test.h"

// Each member tested whole (its checksums included), in overriding order. A finding's path
// starts with the member's relative path and ": "; one about a member as a whole is its
// relative path alone. An archive that could not be opened (MergedArchive::unopened) is damage
// of the whole, reported first with its reason. Progress counts every member's files. Throws
// what test_archive throws.
test_report test_members(const MergedArchive& archive, const test_options& options = {});

// The finding that stands for an archive of a folder that could not be opened: its relative
// path and the reason.
finding unopened_finding(const archive_failure& failure);
