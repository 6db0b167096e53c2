// Deterministic synthetic file contents that pack like real files.
// Prose-like text, structured binary records and incompressible bytes, so that inflation is
// measured on data like an archive's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "testsupport/sga_writer.h"

enum class content_kind { text, binary, incompressible };

// The same kind, size and seed always give the same bytes.
sga_test::byte_buffer make_content(content_kind kind, std::size_t size, std::uint64_t seed);

// 1 MiB blocks of the three kinds in turn, about 35% text, 40% binary and 25% incompressible:
// one large entry that packs like a whole archive of mixed files.
sga_test::byte_buffer make_mixed_content(std::size_t size, std::uint64_t seed);

// A small fast generator (splitmix64) for contents, sizes and times.
class bench_random {
public:
    explicit bench_random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    std::uint64_t between(std::uint64_t low, std::uint64_t high)
    {
        return low + next() % (high - low + 1);
    }

private:
    std::uint64_t m_state;
};
