// Writing the test images: libpng, libjpeg and giflib for their formats, the rest byte by byte.
#include "tests/preview/image_fixtures.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace image_fixtures {

namespace {

// Appends the low `width` bytes of `value`, least significant first, whatever the host's byte
// order: 42 in two bytes becomes 2A 00. Higher bytes are dropped silently, and `width` must not
// exceed 4, the size of the shifted type.
void put_le(bytes& out, std::uint32_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put_text(bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The output callback `gif_of` hands to giflib. `UserData` is the pointer given to `EGifOpen`, so
// that vector must outlive the open file. Returning the full length reports success; giflib takes
// any other count as a write error.
int write_gif_bytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Packs red, green and blue into one number, so 20, 10, 250 becomes 0x140AFA. Alpha is left out,
// so pixels that differ only in alpha share a palette entry.
std::uint32_t rgb_key(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Each distinct colour of `rgba` gets the next palette index.
std::map<std::uint32_t, unsigned> palette_of(const bytes& rgba)
{
    std::map<std::uint32_t, unsigned> palette;
    // The zero is a placeholder: indexes are given out below, once the map is complete, and so
    // follow ascending key order, not the order of appearance in the picture.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        palette.emplace(rgb_key(&rgba[i]), 0);
    // An index has to fit in one byte in both the GIF and the RLE8 output.
    if (palette.size() > 256)
        throw std::logic_error("more than 256 colours");
    unsigned next = 0;
    for (auto& entry : palette)
        entry.second = next++;
    return palette;
}

} // namespace

// Red depends on the column alone and green on the row alone, which keeps small pictures free of
// repeated colours and makes swapped rows or columns show up. With a width of 6, the pixel at x 2,
// y 1 is 100, 35, 185 with alpha 255 - 8 * 5 = 215. Values outside a byte wrap modulo 256; red
// first does so at x 6.
bytes reference_rgba(unsigned width, unsigned height, bool with_alpha)
{
    bytes out;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            out.push_back(static_cast<unsigned char>(20 + x * 40));
            out.push_back(static_cast<unsigned char>(10 + y * 25));
            out.push_back(static_cast<unsigned char>(250 - x * 30 - y * 5));
            out.push_back(static_cast<unsigned char>(with_alpha ? 255 - (x + y * width) * 5 : 255));
        }
    return out;
}

bytes png_of(unsigned width, unsigned height, const bytes& rgba)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call only measures: it stores the needed size without writing any image. The row
    // stride of 0 tells libpng that the rows are tightly packed.
    if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png size");
    bytes out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png write");
    // The write call updates `size` to the bytes it really produced, so the buffer is cut to that.
    out.resize(size);
    return out;
}

bytes jpeg_of(unsigned width, unsigned height, const bytes& rgba)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard error manager ends the process on a fatal libjpeg error, so no call below
    // returns a failure to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    // Four bytes are read per pixel, but JPEG has no alpha channel, so the fourth is ignored. Both
    // input fields must be set before `jpeg_set_defaults`, which derives the output components
    // from the colour space.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Equal sampling factors keep chroma at full resolution. This has to follow
    // `jpeg_set_defaults`, which would overwrite it, and precede `jpeg_start_compress`, which
    // fixes the layout.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // libjpeg advances `next_scanline` itself as rows are accepted, so the loop needs no counter.
    while (info.next_scanline < height) {
        const std::size_t at = std::size_t{info.next_scanline} * width * 4;
        JSAMPROW row = const_cast<unsigned char*>(&rgba[at]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // `buffer` and `size` are final only after `jpeg_finish_compress`. The library allocated the
    // memory with malloc and leaves it to the caller, hence the copy here and the free below.
    bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bytes gif_of(unsigned width, unsigned height, const bytes& rgba, bool interlaced)
{
    const auto palette = palette_of(rgba);
    // A GIF colour table holds a power of two entries, at least two, so 5 colours give a table of
    // 8. The unused tail stays black and no pixel refers to it.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (const auto& [key, index] : palette)
        colours[index] = {static_cast<GifByteType>(key >> 16), static_cast<GifByteType>(key >> 8),
                          static_cast<GifByteType>(key)};
    bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_gif_bytes, &error);
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, static_cast<int>(width), static_cast<int>(height), interlaced,
                     nullptr);
    std::vector<unsigned> rows;
    if (interlaced) {
        // giflib writes lines in the order it gets them, so the interlaced order is made here. For
        // a height of 6 the passes give row 0, then 4, then 2, then 1, 3 and 5.
        const unsigned start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (unsigned y = start[pass]; y < height; y += step[pass])
                rows.push_back(y);
    } else {
        for (unsigned y = 0; y < height; ++y)
            rows.push_back(y);
    }
    std::vector<GifPixelType> line(width);
    for (unsigned y : rows) {
        for (unsigned x = 0; x < width; ++x)
            line[x] = static_cast<GifPixelType>(
                palette.at(rgb_key(&rgba[(std::size_t{y} * width + x) * 4])));
        EGifPutLine(gif, line.data(), static_cast<int>(width));
    }
    // Closing writes the end of the stream through the callback, so `out` is complete only after
    // this. The colour map is separate: giflib keeps its own copy, and this one is freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

bytes tiff_of(unsigned width, unsigned height, const bytes& rgba)
{
    // Header, then the pixels as one strip, then the directory.
    bytes out;
    put_text(out, "II");
    put_le(out, 42, 2);
    // Every offset is worked out before anything after the header is written, so the appends below
    // must keep this order and these sizes. A 6 x 4 picture has 96 pixel bytes from 8, the sample
    // sizes at 104 and the directory at 112.
    const std::uint32_t pixels_at = 8, pixels_size = width * height * 4;
    const std::uint32_t bits_at = pixels_at + pixels_size;
    const std::uint32_t directory_at = bits_at + 8;
    put_le(out, directory_at, 4);
    out.insert(out.end(), rgba.begin(), rgba.end());
    for (int i = 0; i < 4; ++i)
        put_le(out, 8, 2); // bits per sample
    struct entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    // TIFF wants the entries in ascending tag order. Four 16-bit sample sizes do not fit the
    // four-byte value field, so tag 258 holds their offset; single values are stored in place, and
    // little-endian order puts a short one in the leading bytes as required.
    const entry entries[] = {
        {256, 4, 1, width},    {257, 4, 1, height},         {258, 3, 4, bits_at},
        {259, 3, 1, 1},        {262, 3, 1, 2},              {273, 4, 1, pixels_at},
        {277, 3, 1, 4},        {278, 4, 1, height},         {279, 4, 1, pixels_size},
        {284, 3, 1, 1},        {338, 3, 1, 2}, // unassociated alpha
    };
    put_le(out, std::size(entries), 2);
    for (const entry& e : entries) {
        put_le(out, e.tag, 2);
        put_le(out, e.type, 2);
        put_le(out, e.count, 4);
        put_le(out, e.value, 4);
    }
    // A next-directory offset of zero ends the chain: the file has one image.
    put_le(out, 0, 4);
    return out;
}

bytes bmp_of(unsigned width, unsigned height, const bytes& rgba, bool with_alpha)
{
    const unsigned depth = with_alpha ? 32 : 24;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and are
    // stored in 16. At 32 bits there is nothing to pad.
    const std::uint32_t stride = (width * depth / 8 + 3) / 4 * 4;
    bytes out;
    put_text(out, "BM");
    // 54 is the 14-byte file header plus the 40-byte info header; with no palette, the pixels
    // follow directly.
    put_le(out, 54 + stride * height, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, width, 4);
    put_le(out, height, 4);
    put_le(out, 1, 2);
    put_le(out, depth, 2);
    put_le(out, 0, 4); // BI_RGB
    put_le(out, stride * height, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    for (unsigned row = 0; row < height; ++row) {
        // A positive height in the header means bottom-up storage, so the last picture row is
        // written first.
        const unsigned y = height - 1 - row;
        const std::size_t start = out.size();
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(std::size_t{y} * width + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (with_alpha)
                out.push_back(p[3]);
        }
        out.resize(start + stride, 0);
    }
    return out;
}

bytes bmp_rle8_of(unsigned width, unsigned height, const bytes& rgba)
{
    const auto palette = palette_of(rgba);
    bytes out;
    put_text(out, "BM");
    put_le(out, 0, 4); // size, patched below
    put_le(out, 0, 4);
    put_le(out, 0, 4); // pixel data offset, patched below
    put_le(out, 40, 4);
    put_le(out, width, 4);
    put_le(out, height, 4);
    put_le(out, 1, 2);
    put_le(out, 8, 2);
    put_le(out, 1, 4); // BI_RLE8
    put_le(out, 0, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, static_cast<std::uint32_t>(palette.size()), 4);
    put_le(out, 0, 4);
    // The map iterates in key order, the same order in which indexes were assigned, so table
    // position and pixel index agree. Entries are stored blue, green, red, zero.
    for (const auto& entry : palette)
        out.insert(out.end(), {static_cast<unsigned char>(entry.first),
                               static_cast<unsigned char>(entry.first >> 8),
                               static_cast<unsigned char>(entry.first >> 16), 0});
    const auto data_at = static_cast<std::uint32_t>(out.size());
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = height - 1 - row;
        std::vector<unsigned char> indexes;
        for (unsigned x = 0; x < width; ++x)
            indexes.push_back(static_cast<unsigned char>(
                palette.at(rgb_key(&rgba[(std::size_t{y} * width + x) * 4]))));
        // The first pixel as a run of one, the rest as a literal span where it is long enough.
        out.insert(out.end(), {1, indexes[0]});
        // After a zero byte, the counts 0, 1 and 2 are escape codes, so a literal span needs at
        // least three pixels; shorter rests go out as runs of one. The count is a single byte, so
        // the width must lie between 1 and 256.
        if (width - 1 >= 3) {
            out.insert(out.end(), {0, static_cast<unsigned char>(width - 1)});
            out.insert(out.end(), indexes.begin() + 1, indexes.end());
            // Literal spans are padded to an even length: a width of 6 leaves 5 indexes and one
            // zero byte, a width of 5 leaves 4 and none.
            if ((width - 1) % 2 != 0)
                out.push_back(0);
        } else {
            for (unsigned x = 1; x < width; ++x)
                out.insert(out.end(), {1, indexes[x]});
        }
        // 0, 0 ends the row; 0, 1 after the loop ends the bitmap.
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    for (unsigned i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<unsigned char>(out.size() >> (8 * i));
        out[10 + i] = static_cast<unsigned char>(data_at >> (8 * i));
    }
    return out;
}

bytes tga_of(unsigned width, unsigned height, const bytes& rgba, bool rle)
{
    bytes out = {0, 0, static_cast<unsigned char>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_le(out, width, 2);
    put_le(out, height, 2);
    out.push_back(32);
    out.push_back(8); // eight alpha bits, rows bottom up
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = height - 1 - row;
        for (unsigned x = 0; x < width; ++x) {
            // In RLE: the first pixel of a row as a repeat packet, the rest as one literal packet.
            if (rle && x == 0)
                out.push_back(0x80);
            // A literal packet stores its pixel count less one: width - 1 pixels remain, hence
            // width - 2. The value must stay below 128, since the high bit marks a repeat packet,
            // so `rle` suits widths up to 129. A row of one pixel never gets here.
            if (rle && x == 1)
                out.push_back(static_cast<unsigned char>(width - 2));
            const unsigned char* p = &rgba[(std::size_t{y} * width + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    return out;
}

bytes tga_colour_map_from_65535()
{
    // Type 1, a map of two 24-bit entries numbered from 65535, 8-bit indexes, 2 x 2 pixels.
    bytes out = {0, 1, 1};
    put_le(out, 65535, 2);
    put_le(out, 2, 2);
    out.push_back(24);
    put_le(out, 0, 4);
    put_le(out, 2, 2);
    put_le(out, 2, 2);
    out.push_back(8);
    out.push_back(0);
    out.insert(out.end(), {0, 0, 255, 0, 255, 0});
    // The pixels use indexes 0 and 1, both below the map's first index, and the second entry would
    // be number 65536, one more than 16 bits can hold.
    out.insert(out.end(), {0, 1, 1, 0});
    return out;
}

bytes gif_lzw_code_size_12()
{
    bytes out;
    put_text(out, "GIF89a");
    put_le(out, 4, 2);
    put_le(out, 4, 2);
    out.insert(out.end(), {0x80, 0, 0}); // a global table of two colours
    out.insert(out.end(), {0, 0, 0, 255, 255, 255});
    out.push_back(0x2C);
    put_le(out, 0, 2);
    put_le(out, 0, 2);
    put_le(out, 4, 2);
    put_le(out, 4, 2);
    out.push_back(0);
    out.push_back(12); // LZW minimum code size
    out.push_back(8);
    // A minimum size of 12 makes the first code 13 bits wide, beyond the 12 bits GIF allows. With
    // all bits set, that code reads as 8191.
    out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

bytes bmp_rle8_run_past_row()
{
    bytes out;
    put_text(out, "BM");
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    // The pixel data follows two palette entries of four bytes, at 62.
    put_le(out, 54 + 4 * 2, 4);
    put_le(out, 40, 4);
    put_le(out, 4, 4);
    put_le(out, 2, 4);
    put_le(out, 1, 2);
    put_le(out, 8, 2);
    put_le(out, 1, 4); // BI_RLE8
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, 2, 4);
    put_le(out, 0, 4);
    out.insert(out.end(), {0, 0, 255, 0, 0, 255, 0, 0});
    out.insert(out.end(), {0, 200}); // absolute run of 200 pixels in a row of 4
    // The whole picture has only 4 x 2 = 8 pixels, so the run exceeds the bitmap as well as the
    // row. All 200 bytes are present, and the even count needs no padding, so the stream itself is
    // well formed.
    out.insert(out.end(), 200, 1);
    out.insert(out.end(), {0, 0, 0, 1});
    const auto size = static_cast<std::uint32_t>(out.size());
    for (unsigned i = 0; i < 4; ++i)
        out[2 + i] = static_cast<unsigned char>(size >> (8 * i));
    return out;
}

bytes gif_frame_larger_than_screen()
{
    bytes out;
    put_text(out, "GIF89a");
    put_le(out, 16, 2);
    put_le(out, 16, 2);
    out.insert(out.end(), {0x80, 0, 0});
    out.insert(out.end(), {0, 0, 0, 255, 255, 255});
    out.push_back(0x2C);
    put_le(out, 0, 2);
    put_le(out, 0, 2);
    put_le(out, 26000, 2);
    put_le(out, 26000, 2);
    out.push_back(0);
    out.push_back(2);
    // Two data bytes holding three 3-bit codes, lowest bits first: 4 clears the table, 0 is one
    // pixel and 5 ends the data. The stream is valid but supplies a single pixel for a frame of
    // 676 million.
    out.insert(out.end(), {2, 0x44, 0x01, 0});
    out.push_back(0x3B);
    return out;
}

bytes tiff_width_given_twice()
{
    bytes out;
    put_text(out, "II");
    put_le(out, 42, 2);
    put_le(out, 8, 4);
    struct entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    // The strip offset of 8 is also where the directory starts, so the 16 strip bytes are the
    // directory's own first bytes and the file needs no separate pixel data. That is far less than
    // 7500 rows need at either width.
    const entry entries[] = {
        {256, 3, 1, 65000}, {256, 3, 1, 16}, {257, 3, 1, 7500}, {258, 3, 1, 8},
        {259, 3, 1, 1},     {262, 3, 1, 1},  {273, 4, 1, 8},    {277, 3, 1, 1},
        {278, 3, 1, 7500},  {279, 4, 1, 16},
    };
    put_le(out, std::size(entries), 2);
    for (const entry& e : entries) {
        put_le(out, e.tag, 2);
        put_le(out, e.type, 2);
        put_le(out, e.count, 4);
        put_le(out, e.value, 4);
    }
    put_le(out, 0, 4);
    return out;
}

} // namespace image_fixtures
