// Fuzz target: arbitrary bytes as a texture file of any kind. The description and then every
// mip it promises: each either a message or a picture of the size its level has; never a read
// outside the input, never an allocation beyond the limits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "formats/format_error.h"
#include "formats/texture.h"
#include "formats/texture_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> file(data, size);
    unsigned mips = 1;
    formats::texture_description description;
    try {
        description = formats::describe_texture(file);
        if (description.width == 0 || description.height == 0 ||
            description.width > formats::max_texture_side ||
            description.height > formats::max_texture_side || description.mip_count == 0)
            std::abort();
        mips = std::min(description.mip_count, 15u);
    } catch (const formats::format_error&) {
    }
    for (unsigned mip = 0; mip <= mips; ++mip) {
        try {
            const formats::texture_picture picture = formats::decode_texture(file, mip);
            if (picture.rgba.size() != std::size_t{picture.width} * picture.height * 4 ||
                picture.width != std::max(1u, description.width >> mip) ||
                picture.height != std::max(1u, description.height >> mip))
                std::abort();
        } catch (const formats::format_error&) {
        }
    }
    return 0;
}
