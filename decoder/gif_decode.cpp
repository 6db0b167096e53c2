// GIF through giflib, one row at a time: the first frame is drawn onto the logical screen, and its
// own descriptor is checked against the limits before any row of it is read, since nothing
// obliges a frame to fit the screen that the header declares.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "decoder/decode_image.h"

namespace image_decode {

namespace {

// giflib's view of the input: read_memory advances position, which never passes the end of the
// bytes.
struct memory_source {
    bytes_view bytes;
    std::size_t position = 0;
};

int read_memory(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* source = static_cast<memory_source*>(gif->UserData);
    const std::size_t left = source->bytes.size() - source->position;
    const std::size_t count = std::min<std::size_t>(left, wanted < 0 ? 0 : std::size_t(wanted));
    // An empty image has no data pointer at all, and memcpy may not be handed a null one even
    // for no bytes.
    if (count == 0)
        return 0;
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

// Closes the file on every way out of decode_gif, exceptions included. The close error is dropped,
// as it cannot change the result any more.
struct gif_closer {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The transparent index of a graphic control extension, or -1.
int transparent_index(const GifByteType* extension)
{
    GraphicsControlBlock control;
    // The first byte is the block's length, which must be 4, and the fields start after it. When
    // the block declares no transparency giflib gives -1, which no pixel index equals.
    if (extension != nullptr && extension[0] == 4 &&
        DGifExtensionToGCB(4, extension + 1, &control) == GIF_OK)
        return control.TransparentColor;
    return -1;
}

} // namespace

// Skips to the first frame, remembering its transparent index, then draws that frame clipped to
// the screen. Later frames are never read.
decoded_image decode_gif(bytes_view bytes)
{
    // Declared before the handle, which keeps a pointer to it and so must be destroyed first.
    memory_source source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, gif_closer> gif(DGifOpen(&source, read_memory, &error));
    if (!gif)
        throw damaged_image();
    // The canvas starts as zeros, fully transparent, and whatever the frame does not cover stays
    // that way.
    decoded_image image = allocate_image(gif->SWidth, gif->SHeight);

    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            throw damaged_image();
        if (record == TERMINATE_RECORD_TYPE)
            throw damaged_image(); // no frame at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif.get(), &code, &extension) == GIF_ERROR)
                throw damaged_image();
            // A later control block replaces an earlier one, so the last before the frame counts.
            if (code == GRAPHICS_EXT_FUNC_CODE)
                transparent = transparent_index(extension);
            // The extension's remaining blocks have to be read through to the null that ends them,
            // or the next record would be looked for in the wrong place.
            while (extension != nullptr)
                if (DGifGetExtensionNext(gif.get(), &extension) == GIF_ERROR)
                    throw damaged_image();
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            throw damaged_image();
        break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        throw damaged_image();
    const GifImageDesc& frame = gif->Image;
    // Negative values must go before the casts below, which would turn them into huge unsigned
    // ones.
    if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0)
        throw damaged_image();
    const std::uint64_t width = std::uint64_t(frame.Width), height = std::uint64_t(frame.Height);
    if (!within_limits(width, height))
        throw image_too_large();
    // The frame's own colours take precedence over the screen's.
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || colours->Colors == nullptr || colours->ColorCount <= 0)
        throw damaged_image();

    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
    // every 2nd from 1.
    static constexpr std::uint64_t pass_start[] = {0, 4, 2, 1}, pass_step[] = {8, 8, 4, 2};
    // Sized by the frame and not by the screen, because giflib writes a full frame row even where
    // it will be clipped.
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const std::uint64_t start = frame.Interlace ? pass_start[pass] : 0;
        const std::uint64_t step = frame.Interlace ? pass_step[pass] : 1;
        // Ten interlaced rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (std::uint64_t y = start; y < height; y += step) {
            // Rows below the screen are still decoded, as the compressed stream can only be read
            // in order.
            if (DGifGetLine(gif.get(), row.data(), static_cast<int>(width)) == GIF_ERROR)
                throw damaged_image();
            const std::uint64_t screen_y = std::uint64_t(frame.Top) + y;
            if (screen_y >= image.height)
                continue;
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::uint64_t screen_x = std::uint64_t(frame.Left) + x;
                // With Left 90 on a screen 100 wide, x = 10 is the first pixel outside, and the
                // rest of the row lies further right.
                if (screen_x >= image.width)
                    break;
                const int index = row[x];
                if (index == transparent || index >= colours->ColorCount)
                    continue; // stays transparent
                const GifColorType& colour = colours->Colors[index];
                unsigned char* out = &image.pixels[(screen_y * image.width + screen_x) * 4];
                out[0] = colour.Red;
                out[1] = colour.Green;
                out[2] = colour.Blue;
                out[3] = 255;
            }
        }
    }
    return image;
}

} // namespace image_decode
