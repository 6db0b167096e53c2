// How much memory an entry's records may make us take before its stream has made anything.
//
// A record's sizes are claims: a 425-byte entry may say it holds 4 GiB. Memory follows what a
// stream really makes, and a claim is believed only as far as these bounds allow, so that no
// entry holds more than 64 MiB beyond the bytes it really inflates to (besides at most 16 MiB
// of its packed bytes, which really lie in the archive).
#pragma once

#include <cstdint>

#include "archive/archive.h"
#include "archive/inflate.h"

// Packed streams up to this size are read whole and inflated in one pass by the fast decoder;
// larger ones are fed to the decoder a window of this many bytes at a time.
inline constexpr std::uint32_t whole_stream_limit = 16u << 20;
inline constexpr std::uint32_t packed_read_window = 4u << 20;

// A claimed size up to this is given its memory at once, in one block.
inline constexpr std::uint32_t believed_size_limit = 64u << 20;

// The size is believed when it is small enough and the stream could make that much at all;
// otherwise the inflated bytes go into blocks taken as the stream makes them. Brotli has no
// useful bound on its expansion, so only the first rule holds for it.
inline bool size_claim_believed(entry_storage storage, std::uint32_t packed_size,
                                std::uint32_t size)
{
    if (size > believed_size_limit)
        return false;
    return storage == entry_storage::brotli || size <= packed_size * deflate_max_expansion;
}

// Entries that a writer streams, a window at a time, instead of holding them whole: too many
// packed bytes to read at once, or more content than the claim bound lets us hold.
inline bool streamed_when_written(entry_storage storage, std::uint32_t packed_size,
                                  std::uint32_t size)
{
    return storage != entry_storage::stored &&
           (packed_size > whole_stream_limit || size > believed_size_limit);
}
