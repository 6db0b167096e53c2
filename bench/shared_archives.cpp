// Building the shared stored archives on first use; the scratch directory removes them.
#include "shared_archives.h"

#include "archives.h"
#include "content.h"

// Each getter writes its archive on the first call and returns the same stored record afterwards;
// the reference is valid only as long as this object.
const stored_archive& shared_archives::file_tree()
{
    if (!m_tree) {
        const std::string path = m_scratch / "stored_tree.sga";
        // 10000 times 107374 is 1,073,740,000, just under 2^30; the total kept is what the writer
        // returns.
        m_tree = stored_archive{path, write_stored_tree_archive(path, 10000, 107374)};
    }
    return *m_tree;
}

const stored_archive& shared_archives::one_large_file()
{
    if (!m_large) {
        constexpr std::uint64_t one_gib = std::uint64_t{1} << 30;
        const std::string path = m_scratch / "stored_large.sga";
        write_single_file_archive(path, make_content(content_kind::incompressible, one_gib, 4),
                                  sga_test::Storage::stored);
        m_large = stored_archive{path, one_gib};
    }
    return *m_large;
}
