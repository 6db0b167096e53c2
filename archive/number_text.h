// Numbers as every part of the program shows them, whatever the locale: counts with their digits
// grouped by three, sizes in bytes, KB, MB or GB.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits grouped by three with a space ("1 234 567").
std::string format_count(std::uint64_t value);

// `value` bytes as file managers show a size, in units of 1024 with one decimal below ten:
// "0 bytes", "1 byte", "999 bytes", "1.0 KB", "4.1 KB", "41 KB", "1 023 KB", "1.5 MB", "2.0 GB",
// up to TB. The decimal separator is always '.'.
std::string format_byte_size(std::uint64_t value);

// The exact count: "1 byte", "4 213 bytes".
std::string format_exact_bytes(std::uint64_t value);
