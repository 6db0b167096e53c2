// Builds game data tables of both generations, and string tables, for tests, fuzz seeds,
// benchmarks and the sample archive. Values are laid out as the tables lay them out: nested
// tables inline, values in entry order, aligned as the readers' files are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/game_data.h"
#include "testsupport/chunk_writer.h"

namespace chunk_test {

formats::game_data_value float_value(float v);
formats::game_data_value integer_value(std::int32_t v);
formats::game_data_value boolean_value(bool v);
formats::game_data_value string_value(std::string utf8);
formats::game_data_value wide_value(std::string utf8);
formats::game_data_value no_data_value();
formats::game_data_value table_value(std::vector<formats::game_data_entry> children);
formats::game_data_value list_value(std::vector<formats::game_data_entry> children);

// A named key; its hash is filled in when written (with_hashes gives the tree as read back).
formats::game_data_entry entry(std::string name, formats::game_data_value value);
// A key known only by its hash, as a reader shows it without a name.
formats::game_data_entry unnamed_entry(std::uint64_t hash, formats::game_data_value value,
                                       bool older);

// The 64-bit key hash this writer gives the newer tables' names (FNV-1a; the readers never
// compute it, they take names from the table's own key chunk).
std::uint64_t newer_test_key_hash(std::string_view name);

// `root` with every named key's hash filled in as the writer writes it.
formats::game_data_value with_hashes(formats::game_data_value root, bool older);

// The DATA AEGD payload of `root` (a table), its checksum right.
byte_buffer game_data_payload(const formats::game_data_value& root, bool older);
// The DATA KEYS payload naming every named key of `root` once.
byte_buffer game_data_keys(const formats::game_data_value& root);
// A whole file: newer, container version 4 with AEGD and KEYS; older, version 1 with AEGD.
byte_buffer make_game_data_file(const formats::game_data_value& root, bool older);

// `utf8` as UTF-16LE, after the byte-order mark FF FE when `mark` (a string table's bytes).
byte_buffer utf16le_file(const std::string& utf8, bool mark = true);

} // namespace chunk_test
