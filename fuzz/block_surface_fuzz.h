// The block decoders' fuzz targets share this: two bytes give the surface's width and height
// (1 to 64), the rest are its texels. Either a message that they are cut short or a picture of
// exactly the size asked; never a read outside the input.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "formats/block_decode.h"
#include "formats/format_error.h"

inline void fuzz_block_surface(formats::texel_codec codec, const std::uint8_t* data,
                               std::size_t size)
{
    if (size < 2)
        return;
    const std::uint32_t width = 1u + data[0] % 64, height = 1u + data[1] % 64;
    try {
        const auto rgba = formats::decode_surface(codec, {data + 2, size - 2}, width, height);
        if (rgba.size() != std::size_t{width} * height * 4)
            std::abort();
    } catch (const formats::format_error&) {
        if (size - 2 >= formats::surface_bytes(codec, width, height))
            std::abort(); // refused although every texel was there
    }
}
