// What the preview and its image decoder process say to each other over its standard input and
// output (one socket on POSIX, two pipes on Windows).
//
// The parent runs `tarnwick-decode FORMAT` with standard input and output connected to it, sets
// its limits (address space or committed memory, CPU time, no core file or error dialog), then
// sends the encoded image and closes its side for writing. The child reads to the end, decodes, and answers with a
// u32 status, then for `decoded` u32 width, u32 height and width * height * 4 bytes of RGBA, rows
// top down (all numbers little-endian), and exits 0. Anything else (another exit, a signal, a
// short or long answer, a size beyond the limits) means the child failed.
//
// For FORMAT "TEXTURE" the bytes sent are a u32 mip number (0 = largest), then a chunk-file
// texture of any kind; the answer is that mip's pixels.
#pragma once

#include <cstdint>

namespace preview {

enum class decode_status : std::uint32_t {
    decoded = 0,
    damaged = 1,   // the decoder found the data invalid or cut short
    too_large = 2, // what would be decoded, not just what a header says, is beyond the limits
    bad_request = 3,
};

// The name of the decoder program (with ".exe" on Windows), installed beside the window program
// or, on POSIX, in its libexec directory.
inline constexpr const char* image_decoder_program = "tarnwick-decode";

inline constexpr const char* texture_request_format = "TEXTURE";

} // namespace preview
