// The preview's side of the image decoder process: starts tarnwick-decode with its limits, feeds
// it the encoded image through its standard input and takes the pixels back, without ever waiting longer than
// the wall-clock limit or past a cancellation. No wxWidgets, so tests and fuzzers run it too.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

#include "preview/byte_cursor.h"
#include "preview/dds_texture.h"

namespace preview {

struct image_decoder_limits {
    // Address space of the whole process (on Windows, the memory it commits): the decoded image
    // (at most 64 MiB), the encoded one (at most 64 MiB), a decoder's working buffers and the
    // libraries themselves.
    std::uint64_t address_space = 1ull << 30;
    // CPU time; the system ends the process when it is used up.
    unsigned cpu_seconds = 5;
    // From start to the last byte of the answer; a process that sleeps or is starved ends here.
    std::chrono::milliseconds wall_time{10000};
};

enum class decode_outcome {
    decoded,
    damaged,   // the decoder found the data invalid or cut short
    failed,    // anything else: a crash, a limit, a timeout, an answer that breaks the protocol
    cancelled, // `stop` was requested; the process was killed
};

struct decode_result {
    decode_outcome outcome = decode_outcome::failed;
    rgba_image image; // decoded only
};

// Decodes `encoded`, an image of `format` ("PNG", "JPEG", "GIF", "TIFF", "BMP" or "TGA"), with the
// decoder program at `decoder`. Blocks the calling thread (never the GUI thread) until the answer,
// a failure, or `stop`; the process is gone when it returns.
decode_result decode_in_process(const std::string& decoder, bytes_view encoded,
                                const std::string& format, std::stop_token stop = {},
                                const image_decoder_limits& limits = {});

// Mip `mip` (0 = largest) of `file`, a chunk-file texture, decoded by the same program.
decode_result decode_texture_in_process(const std::string& decoder, bytes_view file, unsigned mip,
                                        std::stop_token stop = {},
                                        const image_decoder_limits& limits = {});

} // namespace preview
