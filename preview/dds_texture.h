// DDS textures: the header parsed from untrusted bytes, the first surface decoded to RGBA.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "preview/byte_cursor.h"

namespace preview {

enum class dds_encoding { dxt1, dxt3, dxt5, masks };

struct dds_header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    dds_encoding encoding = dds_encoding::masks;
    // For masks: bits per pixel (8, 16, 24 or 32) and each channel's mask; an alpha mask of 0
    // means opaque, and a luminance texture has the same mask for red, green and blue.
    std::uint32_t bits_per_pixel = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::uint32_t data_offset = 128; // where the first surface begins
    std::string format;              // "DXT1", "DXT5", "RGBA 32-bit", ... for display
};

// A texture that cannot be shown, with the message that says why.
class dds_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws dds_error for a header that is cut short or inconsistent, a format we do not decode,
// or a size beyond the preview's limits.
dds_header parse_dds_header(bytes_view bytes);

// Bytes that the first surface of `header` takes; never more than the limits allow.
std::uint64_t dds_surface_bytes(const dds_header& header);

struct rgba_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> pixels; // width * height * 4 bytes, rows top down
};

// The first surface, decoded; throws dds_error when the data is cut short.
rgba_image decode_dds(bytes_view bytes, const dds_header& header);

} // namespace preview
