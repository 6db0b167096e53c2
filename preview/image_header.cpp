// Magic numbers and the size fields of PNG, JPEG, GIF, BMP, TIFF and TGA headers.
#include "preview/image_header.h"

#include <algorithm>
#include <cstring>

namespace preview {

namespace {

// Works from raw bytes in two steps: image_format_of picks a format name, and image_dimensions
// uses that name to find the width and height, with helpers where these must be searched for or
// come in more than one layout. Fields are tested before use, so truncated input gives no answer
// instead of a guess. image_size_refusal holds a size to the limits. Nothing is kept between
// calls. plausible_tga stands in for a magic number: it wants a map type of 0 or 1, a known image
// type and a usual depth.
bool plausible_tga(bytes_view bytes)
{
    const auto map_type = read_le(bytes, 1, 1), image_type = read_le(bytes, 2, 1),
               depth = read_le(bytes, 16, 1);
    if (!map_type || !image_type || !depth)
        return false;
    const bool known_type = *image_type == 1 || *image_type == 2 || *image_type == 3 ||
                            *image_type == 9 || *image_type == 10 || *image_type == 11;
    const bool known_depth = *depth == 8 || *depth == 15 || *depth == 16 || *depth == 24 ||
                             *depth == 32;
    return *map_type <= 1 && known_type && known_depth;
}

// Walks from marker to marker until a start of frame, which holds the size. The walk begins at 2,
// past the FF D8 that image_format_of matched, and gives up as soon as pos is not on an FF.
std::optional<image_size> jpeg_dimensions(bytes_view bytes)
{
    std::size_t pos = 2;
    while (pos + 1 < bytes.size()) {
        if (bytes[pos] != 0xFF)
            return std::nullopt;
        const unsigned char marker = bytes[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone: no length follows, so reading one would take the next marker
        // for a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
            pos += 2;
            continue;
        }
        const auto length = read_be(bytes, pos + 2, 2);
        if (!length || *length < 2)
            return std::nullopt;
        // C4, C8 and CC lie inside the range but are not frames: Huffman tables, a reserved code
        // and arithmetic coding conditions.
        const bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                                    marker != 0xC8 && marker != 0xCC;
        if (start_of_frame) {
            // Past the marker (2 bytes), the length (2) and the sample precision (1); the height
            // comes first.
            const auto height = read_be(bytes, pos + 5, 2), width = read_be(bytes, pos + 7, 2);
            if (!height || !width)
                return std::nullopt;
            return image_size{*width, *height};
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20. A length below 2 was refused above.
        pos += 2 + *length;
    }
    return std::nullopt;
}

// Looks for tags 256 (width) and 257 (height) in the first directory only. The first byte, M or I,
// sets the byte order of every later read.
std::optional<image_size> tiff_dimensions(bytes_view bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const bool big = bytes[0] == 'M';
    const auto read = [&](std::size_t offset, unsigned width) {
        return big ? read_be(bytes, offset, width) : read_le(bytes, offset, width);
    };
    const auto ifd = read(4, 4);
    if (!ifd)
        return std::nullopt;
    const auto count = read(*ifd, 2);
    if (!count)
        return std::nullopt;
    std::optional<std::uint32_t> width, height;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Entries are 12 bytes each after the two-byte count: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22. A count larger than the data ends at the first entry that
        // cannot be read.
        const std::size_t entry = std::size_t{*ifd} + 2 + std::size_t{i} * 12;
        const auto tag = read(entry, 2), type = read(entry + 2, 2);
        if (!tag || !type)
            return std::nullopt;
        if (*tag != 256 && *tag != 257)
            continue;
        std::optional<std::uint32_t> value;
        // A short fills only the first two bytes of the four-byte value field, so reading four
        // would give a wrong number in big-endian files. Another type leaves the value empty, and
        // with it the size; of duplicate tags the last one counts.
        if (*type == 3)
            value = read(entry + 8, 2);
        else if (*type == 4)
            value = read(entry + 8, 4);
        (*tag == 256 ? width : height) = value;
    }
    if (!width || !height)
        return std::nullopt;
    return image_size{*width, *height};
}

std::optional<image_size> bmp_dimensions(bytes_view bytes)
{
    const auto header = read_le(bytes, 14, 4);
    if (!header)
        return std::nullopt;
    // The 12-byte header stores 16-bit sizes; the longer ones store 32-bit sizes, which moves the
    // height from offset 20 to 22.
    if (*header == 12) {
        const auto width = read_le(bytes, 18, 2), height = read_le(bytes, 20, 2);
        if (!width || !height)
            return std::nullopt;
        return image_size{*width, *height};
    }
    const auto width = read_le(bytes, 18, 4), height = read_le(bytes, 22, 4);
    if (!width || !height)
        return std::nullopt;
    // Stored signed: a negative height means rows run top down.
    const auto magnitude = [](std::uint32_t v) {
        // Negates in unsigned arithmetic, where nothing can overflow: 0xFFFFFF9C (-100) becomes
        // 100, and 0x80000000 stays 2147483648, which image_size_refusal turns down.
        return v & 0x80000000u ? ~v + 1 : v;
    };
    return image_size{magnitude(*width), magnitude(*height)};
}

} // namespace

const char* image_format_of(bytes_view bytes, bool tga_name)
{
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return "PNG";
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF}))
        return "JPEG";
    if (starts_with(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
        starts_with(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
        return "GIF";
    if (starts_with(bytes, {'I', 'I', '*', 0}) || starts_with(bytes, {'M', 'M', 0, '*'}))
        return "TIFF";
    // "BM" alone begins too many texts: the header size must be one that exists.
    if (starts_with(bytes, {'B', 'M'})) {
        const auto header = read_le(bytes, 14, 4);
        if (header && (*header == 12 || *header == 40 || *header == 52 || *header == 56 ||
                       *header == 64 || *header == 108 || *header == 124))
            return "BMP";
    }
    // Tried last, since plausible_tga accepts many byte patterns that a real magic number should
    // claim first.
    if (tga_name && plausible_tga(bytes))
        return "TGA";
    return nullptr;
}

std::optional<image_size> image_dimensions(bytes_view bytes, const char* format)
{
    if (format == nullptr)
        return std::nullopt;
    std::optional<image_size> size;
    if (std::strcmp(format, "PNG") == 0) {
        const auto width = read_be(bytes, 16, 4), height = read_be(bytes, 20, 4);
        // IHDR must be the first chunk, its name at 12 and its fields at 16 and 20. The min keeps
        // the subspan's start within data shorter than 12 bytes.
        if (width && height && starts_with(bytes.subspan(std::min<std::size_t>(12, bytes.size())),
                                           {'I', 'H', 'D', 'R'}))
            size = image_size{*width, *height};
    } else if (std::strcmp(format, "JPEG") == 0) {
        size = jpeg_dimensions(bytes);
    } else if (std::strcmp(format, "GIF") == 0) {
        const auto width = read_le(bytes, 6, 2), height = read_le(bytes, 8, 2);
        if (width && height)
            size = image_size{*width, *height};
    } else if (std::strcmp(format, "BMP") == 0) {
        size = bmp_dimensions(bytes);
    } else if (std::strcmp(format, "TIFF") == 0) {
        size = tiff_dimensions(bytes);
    } else if (std::strcmp(format, "TGA") == 0) {
        const auto width = read_le(bytes, 12, 2), height = read_le(bytes, 14, 2);
        if (width && height)
            size = image_size{*width, *height};
    }
    // A zero side counts as no size for every format, so callers never get an empty image to
    // reckon with.
    if (size && (size->width == 0 || size->height == 0))
        return std::nullopt;
    return size;
}

const char* image_size_refusal(image_size size)
{
    if (size.width > max_image_side || size.height > max_image_side)
        return "The image is too large to preview: more than 16384 pixels on a side";
    // Both limits are needed: 16384 x 16384 passes the side check but has 16 times the pixels
    // allowed. 16384 x 1024 is exactly the limit and passes.
    if (std::uint64_t{size.width} * size.height > max_image_pixels)
        return "The image is too large to preview: more than 16 megapixels";
    return nullptr;
}

} // namespace preview
