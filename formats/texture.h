// Textures in chunk files, of every kind the archives hold: their description (kind, format,
// size, mips, team-colour layers) read without decoding a pixel, and any mip decoded to RGBA
// within the same size limits as other images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

struct texture_picture {
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> rgba; // rows top down
};

struct texture_description {
    std::string kind;   // "texture", "older texture", "material texture", "team-colour texture"
    std::string format; // "BC7", "BC1", "DXT5", "BGRA 32-bit", ...
    std::uint32_t width = 0, height = 0; // of mip 0
    unsigned mip_count = 0;
    std::vector<std::string> layers; // team-colour layers, in file order
};

// A chunk file named as one of the texture kinds (.rrtex, .rsh, .rtx, .wtp).
bool looks_like_texture(std::span<const unsigned char> file, std::string_view name);

// Throws format_error when the file holds no texture or its description is inconsistent.
texture_description describe_texture(std::span<const unsigned char> file);

// Mip `mip` (0 = largest). Throws format_error when it does not exist, its data is damaged or
// cut short, its format is not one we decode, or it is beyond the size limits.
texture_picture decode_texture(std::span<const unsigned char> file, unsigned mip = 0);

} // namespace formats
