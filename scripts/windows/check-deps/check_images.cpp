// Each image library encodes and decodes a tiny picture in memory, so that its codecs and the
// libraries they need (zlib, libjpeg) are really linked, not just a version string.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// Passes tiny pictures through libpng, libjpeg and libtiff and reads them back, then has giflib
// open a stream with no data. PNG is lossless and must return identical bytes, while the JPEG and
// TIFF checks allow a difference of 2 for lossy coding. All but the TIFF test work in memory.
TEST(ImageLibraries, PngRoundTrip) {
  const unsigned char rgba[2 * 4] = {1, 2, 3, 255, 250, 251, 252, 128};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer this just computes the size; the second call does the writing.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr));
  std::vector<unsigned char> file(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, rgba, 0, nullptr));

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, file.data(), size));
  // Set between begin and finish: begin fills in the file's own format, and this asks finish to
  // convert to RGBA.
  read.format = PNG_FORMAT_RGBA;
  unsigned char back[2 * 4] = {};
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, back, 0, nullptr));
  EXPECT_EQ(std::memcmp(back, rgba, sizeof back), 0);
}

TEST(ImageLibraries, JpegRoundTripOfGrey) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // Must precede jpeg_create_compress, which may already report errors through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // Starting from a null pointer, the library allocates the buffer itself and leaves it to the
  // caller to free.
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // Reads in_color_space to choose its defaults, so that is set first.
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  unsigned char row[8];
  std::memset(row, 100, sizeof row);
  JSAMPROW rows[1] = {row};
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, out, out_size);
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&d);
  unsigned char back[8] = {};
  JSAMPROW back_rows[1] = {back};
  jpeg_read_scanlines(&d, back_rows, 1);
  // One of the eight rows was read; jpeg_finish_decompress would raise an error over the remaining
  // ones.
  jpeg_abort_decompress(&d);
  jpeg_destroy_decompress(&d);
  // Freed last because the decompressor reads straight from this buffer.
  std::free(out);
  EXPECT_NEAR(back[3], 100, 2);
}

TEST(ImageLibraries, TiffWritesAndReadsDeflateAndJpeg) {
  // A file under the current directory: wine maps it like any Windows path.
  const char* path = "check_images.tif";
  // The second round reopens the same path with "w", which replaces the first file.
  for (uint16_t compression : {COMPRESSION_ADOBE_DEFLATE, COMPRESSION_JPEG}) {
    SCOPED_TRACE(compression);
    ASSERT_TRUE(TIFFIsCODECConfigured(compression));
    TIFF* t = TIFFOpen(path, "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 16);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // Equal to the height, so the whole picture is strip 0, 256 bytes long.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<unsigned char> strip(16 * 16, 77);
    ASSERT_GE(TIFFWriteEncodedStrip(t, 0, strip.data(), strip.size()), 0);
    // Closing writes out the directory, without which the file could not be reopened.
    TIFFClose(t);

    t = TIFFOpen(path, "r");
    ASSERT_NE(t, nullptr);
    std::vector<unsigned char> back(16 * 16);
    ASSERT_GT(TIFFReadEncodedStrip(t, 0, back.data(), back.size()), 0);
    TIFFClose(t);
    // Index 100 is row 6, column 4, inside the picture.
    EXPECT_NEAR(back[100], 77, 2);
  }
  std::remove(path);
}

TEST(ImageLibraries, GifDecodesAnEmptyStream) {
  int error = 0;
  // The reader delivers 0 bytes, so the signature cannot be read and the open fails, leaving no
  // handle to close.
  GifFileType* gif = DGifOpen(nullptr, [](GifFileType*, GifByteType*, int) { return 0; },
                              &error);
  EXPECT_EQ(gif, nullptr);
  EXPECT_NE(GifErrorString(error), nullptr);
}

}  // namespace
