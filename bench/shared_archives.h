// The stored archives that both the throughput and the memory figures extract, built once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scratch_dir.h"

struct stored_archive {
    std::string path;
    std::uint64_t content_bytes;
};

class shared_archives {
public:
    explicit shared_archives(const scratch_dir& scratch) : m_scratch(scratch) {}

    // 10k stored files of about 100 KiB in directories of 100: 1 GiB in all.
    const stored_archive& file_tree();
    // One stored file of 1 GiB.
    const stored_archive& one_large_file();

private:
    const scratch_dir& m_scratch;
    std::optional<stored_archive> m_tree, m_large;
};
