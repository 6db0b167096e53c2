// JPEG through libjpeg-turbo. Its errors leave by longjmp, so everything between setjmp and the
// jump is plain data: the pixels live in an image made before the jump point.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "decoder/decode_image.h"

namespace image_decode {

namespace {

// Beyond the output image, what the library may take for its own buffers (a progressive image
// keeps all its coefficients).
constexpr long jpeg_working_memory = 512L << 20;

struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jump_out(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_failure*>(info->err)->jump, 1);
}

// Warnings (corrupt data the library could step over) are not worth a message.
void say_nothing(j_common_ptr) {}

enum class jpeg_stage { failed, too_large, done };

// Decodes into `image`, which it sizes once the header is read. No C++ object with a destructor
// may be created between setjmp and the last library call.
jpeg_stage read_jpeg(jpeg_decompress_struct& info, bytes_view bytes, decoded_image& image,
                     std::vector<unsigned char>& row)
{
    jpeg_failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jump_out;
    failure.manager.output_message = say_nothing;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return jpeg_stage::failed;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = jpeg_working_memory;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&info);
    const std::uint64_t width = info.output_width, height = info.output_height;
    if (width == 0 || height == 0 || !within_limits(width, height)) {
        jpeg_destroy_decompress(&info);
        return width == 0 || height == 0 ? jpeg_stage::failed : jpeg_stage::too_large;
    }
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // Allocation may throw; the library holds nothing that a throw would lose but its memory,
    // which jpeg_destroy_decompress in the caller's catch frees.
    image.pixels.resize(static_cast<std::size_t>(width * height * 4));
    row.resize(static_cast<std::size_t>(width * 4));
    jpeg_start_decompress(&info);
    if (info.output_width != width || info.output_height != height ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return jpeg_stage::failed;
    }
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        unsigned char* out = image.pixels.data() + y * width * 4;
        JSAMPROW target = cmyk ? row.data() : out;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            break; // data cut short: the rest stays black, as other viewers show it
        if (cmyk)
            // Adobe's writers store CMYK inverted, and they wrote nearly every CMYK JPEG.
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned k = row[4 * x + 3];
                out[4 * x] = static_cast<unsigned char>(row[4 * x] * k / 255);
                out[4 * x + 1] = static_cast<unsigned char>(row[4 * x + 1] * k / 255);
                out[4 * x + 2] = static_cast<unsigned char>(row[4 * x + 2] * k / 255);
            }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return jpeg_stage::done;
}

} // namespace

decoded_image decode_jpeg(bytes_view bytes)
{
    jpeg_decompress_struct info{};
    decoded_image image;
    std::vector<unsigned char> row;
    jpeg_stage stage;
    try {
        stage = read_jpeg(info, bytes, image, row);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    if (stage == jpeg_stage::too_large)
        throw image_too_large();
    if (stage == jpeg_stage::failed)
        throw damaged_image();
    // Opaque: libjpeg-turbo fills the fourth byte of JCS_EXT_RGBA; CMYK rows need it set.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}

} // namespace image_decode
