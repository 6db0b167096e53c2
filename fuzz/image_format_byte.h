// The image fuzz targets' first byte: which format the rest is decoded as.
#pragma once

#include <cstdint>

inline const char* fuzz_image_format(std::uint8_t byte)
{
    static const char* const formats[] = {"PNG", "JPEG", "GIF", "TIFF", "BMP", "TGA"};
    return formats[byte % 6];
}
