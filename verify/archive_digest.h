// The MD5 digests that the headers of versions 2, 4 and 5 carry, and their check in version 2.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "verify/entry_check.h"

using digest_bytes = std::array<unsigned char, 16>;

struct stored_digests {
    digest_bytes data;   // header bytes 12-27: keyed MD5 of the data header to the end of the file
    digest_bytes header; // header bytes 156-171: keyed MD5 of the data header alone
};

// The fields as stored, for versions 2, 4 and 5; nothing for the others.
std::optional<stored_digests> read_stored_digests(const Archive& archive);

// What the fields of a version 2 archive should hold: the keys are fixed texts put before the
// bytes they cover. Nothing when cancelled or when the bytes cannot be read.
std::optional<stored_digests> compute_digests(const Archive& archive,
                                              const std::function<bool()>& cancelled = {});

// Version 2 only (what the fields of 4 and 5 cover is not known): a damage problem for each
// digest that does not match. Empty for other versions and when cancelled.
std::vector<problem> check_archive_digests(const Archive& archive,
                                           const std::function<bool()>& cancelled = {});

// Lower-case hexadecimal.
std::string hex_text(const digest_bytes& digest);
