// RGBA pixels as the bytes of a PNG file, written by libpng.
#pragma once

#include <cstdint>
#include <vector>

// `rgba`: width x height pixels, four bytes each, rows top down. Throws std::runtime_error
// when libpng cannot write them.
std::vector<unsigned char> png_of_rgba(std::uint32_t width, std::uint32_t height,
                                       const std::vector<unsigned char>& rgba);
