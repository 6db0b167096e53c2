// Synthetic contents of the three kinds, each from its seed.
// Words drawn with a skewed frequency, records with slowly varying fields, and generator output
// for what no compressor can shrink.
#include "content.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sga_test::byte_buffer;

// Fills buffers with one of three kinds of bytes, all drawn from a seeded generator. Both public
// functions create that generator and pass it by reference through fill to the filler of the
// chosen kind, so its state runs on from one block to the next. Text also relies on a word table
// that is built once, on first use, and then shared.
constexpr std::size_t vocabulary_size = 4096;

const std::vector<std::string>& vocabulary()
{
    // The table has its own fixed seed, so the words are the same whatever seed the content uses,
    // and using the table takes nothing from the caller's generator.
    static const std::vector<std::string> words = [] {
        static const char* const syllables[] = {
            "ka", "to", "re", "mi", "sun", "lor", "ven", "ath", "qua", "dri", "el", "on",
            "bar", "tis", "mo", "gen", "ul", "fra", "ny", "sel", "pon", "ir", "dak", "wen",
            "as", "bro", "cle", "the", "and", "ing", "er", "st", "ou", "ha", "ze", "pri"};
        constexpr std::size_t count = sizeof(syllables) / sizeof(syllables[0]);
        bench_random random(42);
        std::vector<std::string> out;
        out.reserve(vocabulary_size);
        while (out.size() < vocabulary_size) {
            std::string word;
            const auto length = random.between(1, 4);
            for (std::uint64_t i = 0; i < length; ++i)
                word += syllables[random.next() % count];
            out.push_back(std::move(word));
        }
        return out;
    }();
    return words;
}

// Sentences of words where a few words are common and most are rare, as in real prose, with
// now and then a number or a "key = value" line as in scripts and configuration files.
void fill_text(unsigned char* out, std::size_t size, bench_random& random)
{
    const std::vector<std::string>& words = vocabulary();
    std::string text;
    // The loop checks the size before it appends, so the text can run past it; the extra room
    // spares a reallocation for that.
    text.reserve(size + 256);
    std::size_t in_line = 0;
    bool sentence_start = true;
    while (text.size() < size) {
        const std::uint64_t r = random.next();
        // The product of two draws below 4096, divided by 4096, leans towards low indexes: draws
        // of 1024 and 1024 give word 256, and only two high draws reach the end of the table.
        const std::size_t index = (r % vocabulary_size) * ((r >> 20) % vocabulary_size) /
                                  vocabulary_size;
        std::string word = words[index];
        // Works because the syllables are all lower-case ASCII and no word is empty.
        if (sentence_start)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        sentence_start = false;
        // About one draw in 23 ends the line with a setting such as "sunka_tore = 512". Its second
        // word comes from the first 64, so those names repeat often.
        if ((r >> 40) % 23 == 0) {
            text += word + "_" + words[(r >> 44) % 64] + " = " + std::to_string((r >> 50) % 10000) +
                    "\n";
            in_line = 0;
            sentence_start = true;
            continue;
        }
        text += word;
        if ((r >> 36) % 11 == 0) {
            text += ". ";
            sentence_start = true;
        } else if ((r >> 36) % 11 == 1) {
            text += ", ";
        } else {
            text += ' ';
        }
        // The limit is drawn again for each word and lies between 12 and 17, so a line breaks
        // after 17 words at the latest.
        if (++in_line >= 12 + (r >> 58) % 6) {
            text += '\n';
            in_line = 0;
        }
    }
    // Cuts off whatever the last append wrote beyond the requested size, possibly in the middle of
    // a word.
    std::memcpy(out, text.data(), size);
}

// Records of 32 bytes as in mesh, animation or table files: a running index, coordinates that
// drift, flags and ids from small sets. One 64 KiB block in eight is opaque (embedded packed
// data), as such files often carry.
void fill_binary(unsigned char* out, std::size_t size, bench_random& random)
{
    static constexpr std::array<std::uint32_t, 4> flag_values = {0, 1, 0x10, 0x11};
    static constexpr std::array<std::uint32_t, 8> colours = {
        0xFF202020, 0xFF808080, 0xFFC0C0C0, 0xFF3060A0,
        0xFFA06030, 0xFF30A060, 0xFFFFFFFF, 0xFF000000};
    float x = 0, y = 0, z = 0;
    std::uint32_t index = 0;
    constexpr std::size_t block = 65536;
    for (std::size_t at = 0; at < size; at += block) {
        const std::size_t length = std::min(block, size - at);
        if (random.next() % 8 == 0) {
            for (std::size_t i = 0; i < length; i += 8) {
                const std::uint64_t r = random.next();
                // The last draw is cut to the bytes left, so a size that is not a multiple of 8
                // stays within the buffer.
                std::memcpy(out + at + i, &r, std::min<std::size_t>(8, length - i));
            }
            continue;
        }
        for (std::size_t i = 0; i < length; i += 32) {
            const std::uint64_t r = random.next();
            // A step lies between -100/1024 and 100/1024, about 0.098 either way: a remainder of 0
            // gives -100, and 200 gives 100.
            x += static_cast<float>(static_cast<int>(r % 201) - 100) / 1024.0f;
            y += static_cast<float>(static_cast<int>((r >> 8) % 201) - 100) / 1024.0f;
            z += static_cast<float>(static_cast<int>((r >> 16) % 201) - 100) / 1024.0f;
            // Zeroed first because bytes 22 to 23 and 28 to 31 are never set; they stay zero and
            // keep the output repeatable.
            unsigned char record[32] = {};
            const std::uint32_t flags = flag_values[(r >> 24) % flag_values.size()];
            const auto material = static_cast<std::uint16_t>((r >> 28) % 12);
            const std::uint32_t colour = colours[(r >> 32) % colours.size()];
            std::memcpy(record, &index, 4);
            std::memcpy(record + 4, &x, 4);
            std::memcpy(record + 8, &y, 4);
            std::memcpy(record + 12, &z, 4);
            std::memcpy(record + 16, &flags, 4);
            std::memcpy(record + 20, &material, 2);
            std::memcpy(record + 24, &colour, 4);
            // Declared outside the block loop, the index and coordinates carry on after an opaque
            // block as if it were not there.
            ++index;
            std::memcpy(out + at + i, record, std::min<std::size_t>(32, length - i));
        }
    }
}

void fill_incompressible(unsigned char* out, std::size_t size, bench_random& random)
{
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t r = random.next();
        std::memcpy(out + i, &r, std::min<std::size_t>(8, size - i));
    }
}

void fill(content_kind kind, unsigned char* out, std::size_t size, bench_random& random)
{
    switch (kind) {
    case content_kind::text:
        fill_text(out, size, random);
        break;
    case content_kind::binary:
        fill_binary(out, size, random);
        break;
    case content_kind::incompressible:
        fill_incompressible(out, size, random);
        break;
    }
}

} // namespace

byte_buffer make_content(content_kind kind, std::size_t size, std::uint64_t seed)
{
    byte_buffer out(size);
    bench_random random(seed);
    fill(kind, out.data(), size, random);
    return out;
}

byte_buffer make_mixed_content(std::size_t size, std::uint64_t seed)
{
    // 7 text, 8 binary and 5 incompressible blocks in every 20, interleaved.
    static constexpr content_kind T = content_kind::text, B = content_kind::binary,
                                  I = content_kind::incompressible;
    static constexpr std::array<content_kind, 20> pattern = {T, B, I, B, T, B, T, I, B, T,
                                                             B, I, T, B, T, I, B, T, B, I};
    constexpr std::size_t block = 1048576;
    byte_buffer out(size);
    bench_random random(seed);
    // A size of 2.5 MiB gives 1 MiB of text, 1 MiB of binary and half a MiB of incompressible
    // bytes; after 20 blocks the pattern starts again.
    for (std::size_t at = 0, i = 0; at < size; at += block, ++i)
        fill(pattern[i % pattern.size()], out.data() + at, std::min(block, size - at), random);
    return out;
}
