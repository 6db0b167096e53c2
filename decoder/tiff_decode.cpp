// TIFF through libtiff's RGBA reader. The size checked is the one libtiff reports for the
// directory it will decode (with a tag given twice, libtiff's choice), not one read beside it.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "decoder/decode_image.h"

namespace image_decode {

namespace {

// Beyond the output image, the most libtiff may take in one allocation (a strip, a tile).
constexpr tmsize_t tiff_largest_allocation = 256 << 20;

struct memory_source {
    bytes_view bytes;
    toff_t position = 0;
};

tmsize_t read_memory(thandle_t handle, void* out, tmsize_t wanted)
{
    auto* source = static_cast<memory_source*>(handle);
    if (wanted < 0 || source->position >= source->bytes.size())
        return 0;
    const std::size_t left = source->bytes.size() - static_cast<std::size_t>(source->position);
    const std::size_t count = std::min(left, static_cast<std::size_t>(wanted));
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t refuse_write(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seek_memory(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<memory_source*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->bytes.size();
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    if (offset > ~toff_t{0} - base)
        return static_cast<toff_t>(-1);
    source->position = base + offset; // reads past the end find nothing
    return source->position;
}

int close_nothing(thandle_t)
{
    return 0;
}

toff_t size_of(thandle_t handle)
{
    return static_cast<memory_source*>(handle)->bytes.size();
}

int no_map(thandle_t, void**, toff_t*)
{
    return 0;
}

void no_unmap(thandle_t, void*, toff_t) {}

// libtiff reports damage it can step over as warnings and the rest as errors; our answer says
// which, so neither needs printing.
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct tiff_closer {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct options_deleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

decoded_image decode_tiff(bytes_view bytes)
{
    memory_source source{bytes};
    std::unique_ptr<TIFFOpenOptions, options_deleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tiff_largest_allocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    std::unique_ptr<TIFF, tiff_closer> tiff(
        TIFFClientOpenExt("image", "rm", &source, read_memory, refuse_write, seek_memory,
                          close_nothing, size_of, no_map, no_unmap, options.get()));
    if (!tiff)
        throw damaged_image();
    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1)
        throw damaged_image();
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message))
        throw damaged_image();
    decoded_image image = allocate_image(width, height);
    // ABGR words in host order: byte order R, G, B, A on a little-endian host.
    std::vector<std::uint32_t> raster(std::size_t{width} * height);
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                   0))
        throw damaged_image();
    // libtiff gives colours multiplied by alpha, whichever way the file stored them; the preview
    // takes them straight.
    const auto straight = [](std::uint32_t colour, std::uint32_t alpha) {
        if (alpha == 255 || alpha == 0)
            return static_cast<unsigned char>(colour);
        const std::uint32_t value = (colour * 255 + alpha / 2) / alpha;
        return static_cast<unsigned char>(std::min<std::uint32_t>(255, value));
    };
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const std::uint32_t abgr = raster[i], alpha = TIFFGetA(abgr);
        image.pixels[4 * i] = straight(TIFFGetR(abgr), alpha);
        image.pixels[4 * i + 1] = straight(TIFFGetG(abgr), alpha);
        image.pixels[4 * i + 2] = straight(TIFFGetB(abgr), alpha);
        image.pixels[4 * i + 3] = static_cast<unsigned char>(alpha);
    }
    return image;
}

} // namespace image_decode
