// Telling text from images and binaries, decoding text, hex lines and image headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "preview/content_sniff.h"
#include "preview/hex_lines.h"
#include "preview/image_header.h"
#include "preview/text_decode.h"

namespace {

using namespace preview;

// Every byte of a string literal, embedded NULs included.
template <std::size_t N>
std::string literal(const char (&s)[N])
{
    // N counts the terminating NUL, so N - 1 drops it. Passing the length matters: building the
    // string from a plain pointer would stop at the first embedded NUL.
    return std::string(s, N - 1);
}

std::vector<unsigned char> bytes_of(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Each row pairs bytes with a name that may contradict them. A PNG named .txt is still an image,
// while the TGA bytes count as an image only when the name agrees.
TEST(SniffContent, DecidesFromTheBytesWithTheNameAsAHintOnly)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
        content_kind kind;
        text_encoding encoding;
        const char* format;
    };
    const std::string png = literal("\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
    // These bytes are used twice below, under a .TGA name and under .bin, so the name is the only
    // thing that differs between the two outcomes.
    const std::string tga = literal("\0\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x04\0\x20\x08");
    const Case cases[] = {
        {"ascii", "local x = 1\nreturn x\n", "script.lua", content_kind::text,
         text_encoding::utf8, ""},
        {"utf-8", "caf\xC3\xA9\n", "a.bin", content_kind::text, text_encoding::utf8, ""},
        {"cut utf-8 at the end", "caf\xC3", "a.txt", content_kind::text, text_encoding::utf8,
         ""},
        {"latin bytes", "caf\xE9 \x93quoted\x94\n", "a.txt", content_kind::text,
         text_encoding::windows1252, ""},
        {"utf-16le bom", literal("\xFF\xFEh\0i\0"), "a.ucs", content_kind::text,
         text_encoding::utf16le, ""},
        {"utf-16be bom", literal("\xFE\xFF\0h\0i"), "a", content_kind::text,
         text_encoding::utf16be, ""},
        {"utf-16le without bom", literal("h\0e\0l\0l\0o\0"), "a.dat", content_kind::text,
         text_encoding::utf16le, ""},
        {"empty", "", "empty.txt", content_kind::text, text_encoding::utf8, ""},
        {"nul byte", literal("abc\0def"), "a.txt", content_kind::binary,
         text_encoding::utf8, ""},
        {"control bytes", "\x01\x02\x03\x04\x05\x06", "a.txt", content_kind::binary,
         text_encoding::utf8, ""},
        {"png named .txt", png, "not_text.txt", content_kind::image, text_encoding::utf8, "PNG"},
        {"jpeg", "\xFF\xD8\xFF\xE0", "a", content_kind::image, text_encoding::utf8, "JPEG"},
        {"gif", "GIF89a\x01\0\x01\0", "a", content_kind::image, text_encoding::utf8, "GIF"},
        {"dds", "DDS \x7C", "a.bin", content_kind::texture, text_encoding::utf8, "DDS"},
        {"tga by name", tga, "a.TGA", content_kind::image, text_encoding::utf8, "TGA"},
        {"tga bytes without the name", tga, "a.bin", content_kind::binary, text_encoding::utf8,
         ""},
        {"BM beginning a text", "BMW drivers\n", "cars.txt", content_kind::text,
         text_encoding::utf8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const content_type type = sniff_content(bytes_of(c.bytes), c.name);
        EXPECT_EQ(type.kind, c.kind);
        // The encoding has a meaning for text alone; the other rows carry utf8 just to fill the
        // field.
        if (c.kind == content_kind::text) {
            EXPECT_EQ(type.encoding, c.encoding);
        }
        EXPECT_STREQ(type.format, c.format);
    }
}

TEST(DecodeText, GivesUtf8ForEveryEncoding)
{
    struct Case {
        const char* what;
        std::string bytes;
        text_encoding encoding;
        std::string expected;
    };
    // Malformed input becomes U+FFFD and decoding goes on with the next byte: in "a\xC3(b" the
    // bracket survives, and the overlong C0 AF gives one replacement per byte. A character cut off
    // by the end is dropped without a replacement. The surrogates D83D DE00 combine to 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
    const Case cases[] = {
        {"utf-8 with bom", "\xEF\xBB\xBFh\xC3\xA9", text_encoding::utf8, "h\xC3\xA9"},
        {"malformed utf-8", "a\xC3(b", text_encoding::utf8, "a\xEF\xBF\xBD(b"},
        {"overlong utf-8", "\xC0\xAF", text_encoding::utf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"utf-8 cut at the end", "ab\xE2\x82", text_encoding::utf8, "ab"},
        {"nul shows", literal("a\0b"), text_encoding::utf8, "a\xE2\x90\x80" "b"},
        {"windows-1252", "\x80 \x93x\x94 \xE9", text_encoding::windows1252,
         "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC3\xA9"},
        {"utf-16le with bom and pair", literal("\xFF\xFEh\0\x3D\xD8\x00\xDE"),
         text_encoding::utf16le, "h\xF0\x9F\x98\x80"},
        {"utf-16be", literal("\xFE\xFF\0h\0i"), text_encoding::utf16be, "hi"},
        {"utf-16 lone low surrogate", literal("\x00\xDCx\0"), text_encoding::utf16le,
         "\xEF\xBF\xBDx"},
        {"utf-16 high surrogate then letter", literal("\x3D\xD8x\0"),
         text_encoding::utf16le, "\xEF\xBF\xBDx"},
        {"utf-16 odd last byte and cut pair", literal("a\0\x3D\xD8"),
         text_encoding::utf16le, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_text(bytes_of(c.bytes), c.encoding), c.expected);
    }
}

TEST(HexLines, ShowOffsetBytesAndAscii)
{
    // The literal is split because a hex escape takes every hex digit that follows, and "abc"
    // would be swallowed by \xFF. The text is 19 bytes long: one full line of 16 and a rest of 3.
    const std::string text = "Hello, world!\n\x01\xFF" "abc";
    const std::string lines = hex_lines(bytes_of(text), 0x20);
    // Offsets start at the given base, so the second line is 0x20 + 16 = 0x30. The short line is
    // padded to keep the ASCII column aligned, and the bytes 0A, 01 and FF show as dots.
    EXPECT_EQ(lines,
              "00000020  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 0A 01 FF  Hello, world!...\n"
              "00000030  61 62 63                                          abc\n");
    // No bytes give no lines at all, not a lone offset.
    EXPECT_EQ(hex_lines({}, 0), "");
}

TEST(ImageHeader, ReadsTheDeclaredSizeAndRefusesWhatIsTooLarge)
{
    // PNG sizes are big-endian: 00 00 01 00 is 256 and 00 00 00 80 is 128. The string ends right
    // after the height, at 24 bytes.
    std::string png = literal("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\0\x80");
    const auto size = image_dimensions(bytes_of(png), "PNG");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 256u);
    EXPECT_EQ(size->height, 128u);
    // A null pointer means the size is accepted; otherwise the result is the reason for refusing.
    EXPECT_EQ(image_size_refusal(*size), nullptr);

    // Twenty bytes still hold the width but end before the height.
    EXPECT_FALSE(image_dimensions(bytes_of(png.substr(0, 20)), "PNG")) << "cut short";
    // The first segment's length of 4 includes its own two bytes, so the reader has to skip "xx"
    // to reach the frame header. There the height, 00 20, comes before the width, 00 40.
    const std::string jpeg = literal("\xFF\xD8\xFF\xE0\0\x04xx\xFF\xC0\0\x0B\x08\0\x20\0\x40");
    const auto jpeg_size = image_dimensions(bytes_of(jpeg), "JPEG");
    ASSERT_TRUE(jpeg_size);
    EXPECT_EQ(jpeg_size->width, 64u);
    EXPECT_EQ(jpeg_size->height, 32u);
    // A segment length of 1 is less than the two bytes the length itself takes, so it has to be
    // refused.
    EXPECT_FALSE(image_dimensions(bytes_of(literal("\xFF\xD8\xFF\xE0\0\x01")), "JPEG"));
    // A little-endian TIFF whose width is a 16-bit value and whose height is a 32-bit one, so both
    // field types have to be read.
    const std::string tiff = literal("II*\0\x08\0\0\0\x02\0\x00\x01\x03\0\x01\0\0\0\x10\0\0\0"
                           "\x01\x01\x04\0\x01\0\0\0\x20\0\0\0");
    const auto tiff_size = image_dimensions(bytes_of(tiff), "TIFF");
    ASSERT_TRUE(tiff_size);
    EXPECT_EQ(tiff_size->width, 16u);
    EXPECT_EQ(tiff_size->height, 32u);

    EXPECT_NE(image_size_refusal({16385, 1}), nullptr);
    // Both sides are within 16384 here, but 4097 x 4096 is 4096 pixels more than the largest area
    // accepted below.
    EXPECT_NE(image_size_refusal({4097, 4096}), nullptr);
    EXPECT_EQ(image_size_refusal({4096, 4096}), nullptr);
}

} // namespace
