// Visits everything an archive offers, with a bound on work, as a hostile-input harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/archive.h"

struct walk_limits {
    std::size_t max_items = 2000;             // handles visited, whatever the hierarchy's shape
    std::uint32_t max_inflated = 256u << 10;   // compressed entries larger than this are not opened
    std::uint32_t chunk = 1u << 20;
    // Content bytes produced over the whole walk: a looping hierarchy would otherwise inflate
    // the same entries once per visit until the item bound, which says nothing new.
    std::uint64_t max_content = 2u << 20;
};

// Returns a checksum of everything read, so that no read can be optimised away.
std::uint64_t walk_archive(const Archive& archive, const walk_limits& limits = {});

// The fuzzer's bytes opened as an archive file; null when they are refused with a message, the
// expected answer to most inputs.
std::shared_ptr<Archive> archive_from_input(const std::uint8_t* data, std::size_t size);
