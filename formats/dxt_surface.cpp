/*
 * Decodes a whole surface into tightly packed RGBA: the kind selects libsquish's flag and the
 * block size, the length is checked before allocation, then blocks go one at a time through a
 * 64-byte buffer.
 */
#include "formats/dxt_surface.h"

#include <algorithm>
#include <cstring>

#include <squish.h>

#include "formats/format_error.h"

namespace formats {

std::vector<unsigned char> decode_dxt_surface(dxt_kind kind, std::span<const unsigned char> blocks,
                                              std::uint32_t width, std::uint32_t height)
{
    const int flags = kind == dxt_kind::dxt1   ? squish::kDxt1
                      : kind == dxt_kind::dxt3 ? squish::kDxt3
                                               : squish::kDxt5;
    const std::size_t block_bytes = kind == dxt_kind::dxt1 ? 8 : 16;
    const std::size_t w = width, h = height;
    const std::size_t across = (w + 3) / 4, down = (h + 3) / 4;
    // Counts whole blocks by dividing: 31 bytes of DXT5 hold one block, and leftover bytes are
    // ignored.
    if (blocks.size() / block_bytes < across * down)
        throw format_error("texture texels are cut short");
    std::vector<unsigned char> rgba(w * h * 4);
    unsigned char block_rgba[64];
    for (std::size_t by = 0; by < down; ++by)
        for (std::size_t bx = 0; bx < across; ++bx) {
            squish::Decompress(block_rgba, blocks.data() + (by * across + bx) * block_bytes,
                               flags);
            // Below 4 only in the last column: a width of 6 gives 4, then 2.
            const std::size_t columns = std::min<std::size_t>(4, w - 4 * bx);
            for (std::size_t y = 0; y < 4 && 4 * by + y < h; ++y)
                std::memcpy(rgba.data() + ((4 * by + y) * w + 4 * bx) * 4, block_rgba + 16 * y,
                            columns * 4);
        }
    return rgba;
}

} // namespace formats
