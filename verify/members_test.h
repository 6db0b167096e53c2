// Testing every archive of a merged view, one after the other, as one test.
#pragma once

#include "merged/merged_archive.h"
#include "verify/archive_test.h"

// Each member tested whole (its checksums included), in overriding order. A finding's path
// starts with the member's relative path and ": "; one about a member as a whole is its
// relative path alone. Progress counts every member's files. Throws what test_archive throws.
test_report test_members(const MergedArchive& archive, const test_options& options = {});
