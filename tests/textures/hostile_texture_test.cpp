// Damaged and hostile textures, each refused with the message that says what is wrong: sizes
// past the limits, manifests that do not account for their data, pieces that inflate past
// their declared size, mip headers that disagree with the manifest, chunks cut short.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "formats/format_error.h"
#include "formats/texture.h"
#include "testsupport/texture_writer.h"

namespace {

using chunk_test::byte_buffer;

// Overwrites four bytes in place, lowest byte first, so 65535 becomes FF FF 00 00. The buffer
// keeps its length, and indexing is unchecked, so `at` must leave at least four bytes before the
// end.
void set_u32(byte_buffer& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// Any 16 bytes are a BC7 block; these do not shrink under zlib, so every piece is stored raw.
byte_buffer incompressible_block(std::uint32_t seed)
{
    // The same seed gives the same bytes on each call. largest_mip_stream depends on this when it
    // rebuilds level 0 from seed 1.
    byte_buffer block;
    for (int i = 0; i < 16; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator needs. The top byte is taken
        // because the low bits of such a generator repeat after short cycles and could give zlib
        // something to shrink.
        seed = seed * 1664525u + 1013904223u;
        block.push_back(static_cast<unsigned char>(seed >> 24));
    }
    return block;
}

// A 4 x 4 BC7 texture of 3 mips (4 x 4, 2 x 2, 1 x 1), each 32 bytes stored raw: the chunks to
// damage.
chunk_test::rrtex_chunks small_texture()
{
    chunk_test::rrtex_spec spec;
    spec.width = spec.height = 4;
    // Level L is seeded with L + 1, so the three blocks differ and mip 0 comes from seed 1.
    for (std::uint32_t level = 0; level < 3; ++level)
        spec.levels.push_back(incompressible_block(level + 1));
    chunk_test::rrtex_chunks chunks = chunk_test::make_rrtex_chunks(spec);
    // 4 + 3 * 32 = 100 bytes, each piece being a 16-byte mip header and one 16-byte block. The
    // cases find mip 0 by counting back from the end of this data, so a compressed piece would
    // shift their damage elsewhere. It throws because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    if (chunks.tdat.size() != 4 + 3 * 32)
        throw std::logic_error("a piece of the small texture shrank under zlib");
    return chunks;
}

// Wraps the chunks after they are edited, so a byte added to or taken from the manifest or texel
// data reaches the reader as a well-formed chunk of the new length. The damage is then found by
// the texture checks and not by the chunk reader.
byte_buffer file_of(const chunk_test::rrtex_chunks& chunks)
{
    return chunk_test::make_chunk_file({chunk_test::rrtex_tree(chunks)}, 4);
}

// The manifest's pieces start at 33 + 4 * 3 = 45 in the current layout: the 1 x 1 mip's piece at
// 45, the 2 x 2 mip's at 53, the 4 x 4 mip's at 61 (uncompressed size, then stored size).
constexpr std::size_t largest_piece = 61;

byte_buffer zlib_of(const byte_buffer& bytes)
{
    // `size` goes in as the capacity and comes back as the length written. compressBound gives the
    // worst case, so even input that does not shrink fits, and the resize drops the unused tail.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    byte_buffer out(size);
    compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

// The 4 x 4 mip replaced by the zlib stream of `inflated`, declared as `declared` bytes.
byte_buffer with_largest_mip_compressed(const byte_buffer& inflated, std::uint32_t declared)
{
    chunk_test::rrtex_chunks chunks = small_texture();
    const byte_buffer stream = zlib_of(inflated);
    // The largest mip is stored last, 32 bytes raw.
    chunks.tdat.resize(chunks.tdat.size() - 32);
    // The stream takes the place of the 32 raw bytes just removed, so the offsets of the two
    // smaller mips before it do not move.
    chunks.tdat.insert(chunks.tdat.end(), stream.begin(), stream.end());
    set_u32(chunks.tman, largest_piece, declared);
    // The stored size is the stream's real length, so the manifest still accounts for all the
    // texel data. Without this the file would be refused for its layout before anything was
    // inflated.
    set_u32(chunks.tman, largest_piece + 4, static_cast<std::uint32_t>(stream.size()));
    return file_of(chunks);
}

byte_buffer largest_mip_stream()
{
    // Rebuilds the 32 bytes of mip 0: a header of four words (level 0, width 4, height 4, size 16)
    // and then its block. A case that compresses it unchanged therefore differs from a good file
    // only in the damage it adds.
    byte_buffer stream;
    for (std::uint32_t v : {0u, 4u, 4u, 16u})
        chunk_test::put_u32(stream, v);
    const byte_buffer block = incompressible_block(1);
    stream.insert(stream.end(), block.begin(), block.end());
    return stream;
}

// One row of the table: a builder for the damaged file, the mip to ask for, and the whole text of
// the expected error.
struct hostile_case {
    const char* what;
    // A function and not a finished buffer, so each file is built inside the loop, where the trace
    // already names the case.
    std::function<byte_buffer()> file;
    unsigned mip;
    std::string message;
};

TEST(HostileTexture, RefusedWithItsMessage)
{
    const hostile_case cases[] = {
        {"a mip claiming 65535 x 65535",
         [] {
             // The manifest holds the width at byte 4 and the height at byte 8. The data is still
             // that of a 4 x 4 texture, so the expected message also fixes that the size limit is
             // reported ahead of any mismatch with the data.
             auto c = small_texture();
             set_u32(c.tman, 4, 65535);
             set_u32(c.tman, 8, 65535);
             return file_of(c);
         },
         0, "texture manifest gives a size of 65535 x 65535 pixels, beyond the limit of 16384 a side"},
        {"a negative width",
         [] {
             auto c = small_texture();
             // All bits set reads as -1 in a signed 32-bit field, and the message must print it
             // that way. A check for large values alone would let a negative side through.
             set_u32(c.tman, 4, 0xFFFFFFFF);
             return file_of(c);
         },
         0, "texture manifest gives a size of -1 x 4 pixels, beyond the limit of 16384 a side"},
        {"a side within the limit, too many pixels to show",
         [] {
             auto c = small_texture();
             // 16384 is exactly the limit for a side, so this passes that check and meets the one
             // on the pixel total: 16384 * 16384 is 268435456 pixels, or 1 GiB at four bytes each.
             set_u32(c.tman, 4, 16384);
             set_u32(c.tman, 8, 16384);
             return file_of(c);
         },
         0, "texture is too large to show: 16384 x 16384 pixels"},
        {"more mips than the size has",
         [] {
             auto c = small_texture();
             // Byte 24 holds the mip count. Halving 4 x 4 gives 4, 2, 1, which is three levels, so
             // 4 is the smallest count that is too many.
             set_u32(c.tman, 24, 4);
             return file_of(c);
         },
         0, "texture manifest gives 4 mips where a 4 x 4 texture has 1 to 3"},
        {"a manifest with a byte too many",
         [] {
             auto c = small_texture();
             // The last piece entry ends at 61 + 8 = 69, so this makes 70 bytes. A layout must use
             // up the manifest exactly, not just fit inside it.
             c.tman.push_back(0);
             return file_of(c);
         },
         0, "texture manifest (DATA TMAN) fits none of its known layouts with the texel data "
            "(DATA TDAT) of 100 bytes"},
        {"texel data with a byte too many",
         [] {
             auto c = small_texture();
             // The manifest is untouched and still accounts for 4 + 3 * 32 = 100 bytes, so one
             // byte of the 101 belongs to no piece.
             c.tdat.push_back(0);
             return file_of(c);
         },
         0, "texture manifest (DATA TMAN) fits none of its known layouts with the texel data "
            "(DATA TDAT) of 101 bytes"},
        {"a piece declared larger than 64 KiB",
         [] {
             auto c = small_texture();
             // Just the uncompressed size changes; the stored size stays 32, so the texel data
             // still adds up and the limit of 65536 on a piece is what refuses it.
             set_u32(c.tman, largest_piece, 70000);
             return file_of(c);
         },
         0, "texture manifest gives a piece of 70000 bytes stored in 32; pieces hold 1 to 65536 "
            "bytes"},
        {"a zlib piece inflating past its declared size",
         [] {
             byte_buffer stream = largest_mip_stream();
             // The first 32 bytes stay a correct header and block, so the excess length is the
             // only thing wrong. Inflating has to stop at the declared size and not grow its
             // output to 4000 bytes.
             stream.resize(4000, 0); // what a decompression bomb does in the small
             return with_largest_mip_compressed(stream, 32);
         },
         0, "piece 0 of mip 0 inflates past its declared 32 bytes"},
        {"a zlib piece inflating to less than its declared size",
         [] {
             byte_buffer stream = largest_mip_stream();
             // The stream itself is complete and valid but yields two bytes fewer than declared.
             // This must not be taken for a truncated stream, which has its own message.
             stream.resize(30);
             return with_largest_mip_compressed(stream, 32);
         },
         0, "piece 0 of mip 0 inflates to 30 bytes where 32 are declared"},
        {"a zlib piece cut short",
         [] {
             auto c = small_texture();
             byte_buffer stream = zlib_of(largest_mip_stream());
             // A zlib stream ends in a 4-byte checksum, so dropping 6 bytes removes that and the
             // last two bytes of compressed data. The stored size below is set to the shortened
             // length, so that only inflating can reveal the cut.
             stream.resize(stream.size() - 6);
             c.tdat.resize(c.tdat.size() - 32);
             c.tdat.insert(c.tdat.end(), stream.begin(), stream.end());
             set_u32(c.tman, largest_piece + 4, static_cast<std::uint32_t>(stream.size()));
             return file_of(c);
         },
         0, "piece 0 of mip 0 is cut short: its compressed stream ends early"},
        {"a zlib piece damaged",
         [] {
             auto c = small_texture();
             byte_buffer stream = zlib_of(largest_mip_stream());
             // The low four bits of a zlib stream's first byte name the method and must be 8 for
             // deflate. 0x11 gives 1, so the stream is rejected at its header.
             stream[0] = 0x11;
             c.tdat.resize(c.tdat.size() - 32);
             c.tdat.insert(c.tdat.end(), stream.begin(), stream.end());
             set_u32(c.tman, largest_piece + 4, static_cast<std::uint32_t>(stream.size()));
             return file_of(c);
         },
         0, "piece 0 of mip 0 is damaged: its compressed stream is invalid"},
        {"a mip whose pieces hold fewer bytes than its texels",
         [] {
             auto c = small_texture();
             // Both sizes become 31 and the last texel byte goes too, so the piece is still raw
             // and the data still adds up, to 99 bytes. What remains wrong is that a 16-byte
             // header and a 16-byte block need 32.
             set_u32(c.tman, largest_piece, 31);
             set_u32(c.tman, largest_piece + 4, 31);
             c.tdat.pop_back();
             return file_of(c);
         },
         0, "texture manifest gives mip 0 31 bytes where a 4 x 4 BC7 mip takes 32"},
        {"a mip header naming another level",
         [] {
             auto c = small_texture();
             // Mip 0 is stored last, so its header starts 32 bytes from the end, at 100 - 32 = 68.
             // The first word there is the level; the sizes after it stay right.
             set_u32(c.tdat, c.tdat.size() - 32, 1);
             return file_of(c);
         },
         0, "header of mip 0 gives level 1 of 4 x 4 where level 0 of 4 x 4 belongs"},
        {"a mip header with a size field of neither reading",
         [] {
             auto c = small_texture();
             // 20 bytes from the end is the fourth header word, 12 bytes into the header. For a 4
             // x 4 BC7 mip the byte count and the texel count are both 16, so 12 matches neither.
             set_u32(c.tdat, c.tdat.size() - 20, 12);
             return file_of(c);
         },
         0, "header of mip 0 gives a size of 12 where 16 bytes belong"},
        {"a mip that does not exist", [] { return file_of(small_texture()); }, 3,
         "texture has 3 mips; mip 3 does not exist"},
        {"an unknown compression code",
         [] {
             auto c = small_texture();
             // Byte 20 of the manifest holds the compression code.
             set_u32(c.tman, 20, 5);
             return file_of(c);
         },
         0, "texture uses an unsupported compression code 5"},
        {"texel data cut short by the end of the file",
         [] {
             byte_buffer file = file_of(small_texture());
             // Here the chunks are whole when wrapped and the file is cut afterwards, so the
             // chunk's declared length runs past the end of the file. The chunk reader must
             // notice, before any texture check.
             file.resize(file.size() - 10);
             return file;
         },
         0, "chunk DATA TDAT at offset 214 is truncated"},
        {"no manifest",
         [] {
             // A well-formed chunk file with a folder but neither of the chunks sought: parsing
             // succeeds and the search comes back empty.
             return chunk_test::make_chunk_file(
                 {chunk_test::folder_chunk("TSET", 1, {chunk_test::data_chunk("DATA", 4, {})})}, 4);
         },
         0, "chunk file holds no texture manifest (DATA TMAN) with texel data (DATA TDAT) "
            "beside it"},
        {"an older texture of 65535 x 65535",
         [] {
             chunk_test::older_image_spec image;
             image.format = 8;
             // No image data is supplied, yet the message expected is about the size, so the limit
             // has to be checked before the data is measured.
             image.width = image.height = 65535;
             return chunk_test::make_rtx(image);
         },
         0, "image attributes chunk (DATA ATTR) gives a size of 65535 x 65535 pixels, beyond the "
            "limit of 16384 a side"},
        {"an older texture of more mips than its size has",
         [] {
             chunk_test::older_image_spec image;
             image.format = 8;
             image.width = image.height = 4;
             image.mip_count = 5;
             // 64 bytes are more than five DXT1 levels of one 8-byte block each would take (40),
             // so the data is not what is lacking; the count of 5 is wrong by itself.
             image.data.resize(64);
             return chunk_test::make_rtx(image);
         },
         0, "image attributes chunk (DATA ATTR) gives 5 mips where a 4 x 4 texture has 1 to 3"},
        {"an older texture's data cut short",
         [] {
             chunk_test::older_image_spec image;
             image.format = 11;
             image.width = image.height = 8;
             // 8 x 8 in DXT5 is four blocks of 16 bytes, 64 in all, so this is one byte short.
             image.data.resize(63);
             return chunk_test::make_rtx(image);
         },
         0, "texture's image data (DATA DATA) is cut short: mip 0 needs 64 bytes at offset 0 of 63"},
        {"an older texture's second mip cut short",
         [] {
             chunk_test::older_image_spec image;
             image.format = 8;
             image.width = image.height = 8;
             image.mip_count = 2;
             // Mip 0 is whole: 8 x 8 in DXT1 is four 8-byte blocks, 32 bytes. Mip 1 is a single
             // block at offset 32 with 7 of its 8 bytes present, so the fault shows when mip 1 is
             // asked for.
             image.data.resize(32 + 7);
             return chunk_test::make_rtx(image);
         },
         1, "texture's image data (DATA DATA) is cut short: mip 1 needs 8 bytes at offset 32 of 39"},
        {"an older texture of an unknown format",
         [] {
             chunk_test::older_image_spec image;
             image.format = 3;
             image.width = image.height = 4;
             return chunk_test::make_rtx(image);
         },
         0, "texture's image uses an unsupported image format 3"},
        {"a mip past the one level of attributes without a mip count",
         [] {
             chunk_test::older_image_spec image;
             image.format = 8;
             image.width = image.height = 4;
             // With no mip count in the attributes the image has one level, so mip 0 alone exists
             // and 5 is refused by number and not for want of data.
             image.attributes_without_mips = true;
             byte_buffer file = chunk_test::make_rtx(image);
             return file;
         },
         5, "texture has 1 mips; mip 5 does not exist"},
    };
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built outside the try, so that an error thrown while making the file fails the test and
        // is not compared with the expected message.
        const byte_buffer file = c.file();
        try {
            // A decode that returns is itself a failure. It is recorded without ending the loop,
            // so the remaining cases still run.
            formats::decode_texture(file, c.mip);
            ADD_FAILURE() << "decoded";
        } catch (const formats::format_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// What the description needs is checked there too, so that a caller never shows a size or mip
// count the data cannot back.
TEST(HostileTexture, DescriptionRefusesWhatItCannotBack)
{
    // Each file carries one fault: c has a width over the limit, and d has 101 bytes of texel data
    // where the manifest accounts for 100.
    auto c = small_texture();
    set_u32(c.tman, 4, 65535);
    EXPECT_THROW(formats::describe_texture(file_of(c)), formats::format_error);
    auto d = small_texture();
    d.tdat.push_back(0);
    EXPECT_THROW(formats::describe_texture(file_of(d)), formats::format_error);
    // Bytes with no chunk structure at all must give the same exception type from both entry
    // points, so that a caller needs to catch only format_error.
    const byte_buffer not_a_chunk_file(100, 'x');
    EXPECT_THROW(formats::describe_texture(not_a_chunk_file), formats::format_error);
    EXPECT_THROW(formats::decode_texture(not_a_chunk_file), formats::format_error);
}

} // namespace
