// Small encoded images for the decoder tests: good ones of every format the preview decodes,
// made from one reference picture, and the crafted ones that broke the toolkit's decoders.
#pragma once

#include <cstdint>
#include <vector>

namespace image_fixtures {

using bytes = std::vector<unsigned char>;

// The reference picture: every pixel a colour of its own, alpha varying when `with_alpha`.
// RGBA, rows top down.
bytes reference_rgba(unsigned width, unsigned height, bool with_alpha);

bytes png_of(unsigned width, unsigned height, const bytes& rgba);
// Quality 100 without chroma subsampling; the decoded pixels are close, not equal.
bytes jpeg_of(unsigned width, unsigned height, const bytes& rgba);
// At most 256 distinct opaque colours; `interlaced` stores the rows in the four passes.
bytes gif_of(unsigned width, unsigned height, const bytes& rgba, bool interlaced = false);
// Uncompressed RGBA, little-endian.
bytes tiff_of(unsigned width, unsigned height, const bytes& rgba);
// 24-bit, rows bottom up and padded; or 32-bit with the alpha byte.
bytes bmp_of(unsigned width, unsigned height, const bytes& rgba, bool with_alpha = false);
// 32-bit with 8 alpha bits, rows bottom up; `rle` packs it in run-length packets.
bytes tga_of(unsigned width, unsigned height, const bytes& rgba, bool rle = false);
// An 8-bit colour-mapped BMP with RLE8 runs: the reference colours quantised to its palette.
bytes bmp_rle8_of(unsigned width, unsigned height, const bytes& rgba);

// Crafted: a colour-mapped TGA whose colour map starts at index 65535.
bytes tga_colour_map_from_65535();
// Crafted: a GIF whose image data starts with an LZW minimum code size of 12.
bytes gif_lzw_code_size_12();
// Crafted: an RLE8 BMP, 4 pixels wide, with an absolute run of 200 pixels.
bytes bmp_rle8_run_past_row();
// Crafted, 35 bytes: a GIF whose header says 16 x 16 and whose first frame is 26000 x 26000.
bytes gif_frame_larger_than_screen();
// Crafted: a TIFF with two width tags, 65000 first and 16 last, and a height of 7500.
bytes tiff_width_given_twice();

} // namespace image_fixtures
