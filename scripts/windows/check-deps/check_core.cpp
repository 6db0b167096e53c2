// Round trips through each library of the core set: a wrong header, a missing symbol or a
// library built for the wrong ABI fails here.
#include <CLI/CLI.hpp>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <nettle/sha2.h>
#include <squish.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs a small known job through each library and compares the outcome: one text compressed and
// restored by zlib, libdeflate and Brotli, a hash by Nettle, a colour block by squish and an
// argument list by CLI11. The tests share this constant alone and can run in any order. Packed
// buffers are sized by the library's own bound, so a failure there is not for lack of room.
const std::string k_text = "Tarnwick cross build check, Tarnwick cross build check, again.";

TEST(CoreLibraries, ZlibRoundTrip) {
  std::vector<Bytef> packed(compressBound(k_text.size()));
  // Goes in as the buffer's capacity and comes back as the number of bytes written; out_size below
  // works the same way.
  uLongf packed_size = packed.size();
  ASSERT_EQ(compress(packed.data(), &packed_size,
                     reinterpret_cast<const Bytef*>(k_text.data()), k_text.size()), Z_OK);
  std::string out(k_text.size(), '\0');
  uLongf out_size = out.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size, packed.data(),
                       packed_size), Z_OK);
  EXPECT_EQ(out, k_text);
}

TEST(CoreLibraries, LibdeflateRoundTrip) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  ASSERT_NE(c, nullptr);
  std::vector<char> packed(libdeflate_zlib_compress_bound(c, k_text.size()));
  size_t packed_size = libdeflate_zlib_compress(c, k_text.data(), k_text.size(),
                                                packed.data(), packed.size());
  libdeflate_free_compressor(c);
  // libdeflate reports failure to fit as a size of 0.
  ASSERT_GT(packed_size, 0u);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string out(k_text.size(), '\0');
  // With a null last argument the output must fill the buffer exactly; a shorter result is an
  // error, not a success.
  EXPECT_EQ(libdeflate_zlib_decompress(d, packed.data(), packed_size, out.data(), out.size(),
                                       nullptr), LIBDEFLATE_SUCCESS);
  libdeflate_free_decompressor(d);
  EXPECT_EQ(out, k_text);
}

TEST(CoreLibraries, BrotliRoundTrip) {
  std::vector<uint8_t> packed(BrotliEncoderMaxCompressedSize(k_text.size()));
  size_t packed_size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_TEXT, k_text.size(),
                                    reinterpret_cast<const uint8_t*>(k_text.data()),
                                    &packed_size, packed.data()));
  std::string out(k_text.size(), '\0');
  size_t out_size = out.size();
  ASSERT_EQ(BrotliDecoderDecompress(packed_size, packed.data(), &out_size,
                                    reinterpret_cast<uint8_t*>(out.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  EXPECT_EQ(out, k_text);
}

TEST(CoreLibraries, NettleSha256) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  // Nettle takes the length before the data; 3 leaves out the terminating NUL.
  sha256_update(&ctx, 3, reinterpret_cast<const uint8_t*>("abc"));
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  // The published SHA-256 test value for "abc", compared over all 32 bytes.
  EXPECT_THAT(digest, testing::ElementsAreArray({
      0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae,
      0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61,
      0xf2, 0x00, 0x15, 0xad}));
}

TEST(CoreLibraries, SquishRoundTripOfOneColour) {
  std::array<squish::u8, 4 * 4 * 4> pixels{};
  // Makes every pixel opaque pure red. DXT1 is lossy, but its 5-bit red holds full intensity
  // exactly (31 expands to 255), so the exact comparison at the end is fair.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 255;
    pixels[i + 3] = 255;
  }
  // DXT1 stores a 4 by 4 block in 8 bytes, the size of `block` below.
  ASSERT_EQ(squish::GetStorageRequirements(4, 4, squish::kDxt1), 8);
  std::array<squish::u8, 8> block{};
  squish::CompressImage(pixels.data(), 4, 4, block.data(), squish::kDxt1);
  std::array<squish::u8, 4 * 4 * 4> back{};
  squish::DecompressImage(back.data(), 4, 4, block.data(), squish::kDxt1);
  EXPECT_EQ(back, pixels);
}

TEST(CoreLibraries, Cli11Parses) {
  CLI::App app;
  int level = 0;
  app.add_option("--level", level);
  // Stands for the command line "--level 5": this overload expects the arguments reversed and
  // without a program name.
  std::vector<std::string> args{"5", "--level"};  // parsed from the back
  app.parse(args);
  EXPECT_EQ(level, 5);
}

}  // namespace
