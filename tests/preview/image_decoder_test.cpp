// The image decoder process through its client: every format decodes to the right pixels, the
// crafted images that broke the toolkit's decoders come back as failures, and a decoder that
// crashes, hangs, spins, runs out of memory or breaks the protocol is a failure too, never a wait.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "preview/image_decoder_client.h"
#include "preview/preview_content.h"
#include "tests/preview/image_fixtures.h"

namespace {

using namespace preview;
using namespace image_fixtures;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Unequal sides show up swapped dimensions. A 24-bit row of 5 pixels has 15 bytes, so BMP must pad
// it to 16, and 9 rows are enough to put at least one row in each of the four passes of an
// interlaced GIF.
constexpr unsigned width = 5, height = 9;

#ifdef _WIN32
// A constant and not a macro test at each use, so both the shell script and the Windows steps are
// compiled everywhere.
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

// u8string gives UTF-8 on each platform, where string() would use the system's own narrow encoding
// on Windows. The copy is needed because its characters are char8_t.
std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The build tree's path as the system takes it: under Wine, with the drive letter before it.
std::string real_decoder()
{
    return utf8(std::filesystem::absolute(TARNWICK_DECODER));
}

decode_result decode(const bytes& encoded, const char* format,
                     const image_decoder_limits& limits = {})
{
    // The empty braces are a stop token that no source belongs to, so these calls cannot be
    // cancelled.
    return decode_in_process(real_decoder(), encoded, format, {}, limits);
}

TEST(ImageDecoder, EveryFormatGivesTheReferencePixels)
{
    // `encode` turns the reference pixels into a file of the format, and `tolerance` is the
    // largest difference allowed in a channel: 0 where the format keeps pixels exactly, more for
    // JPEG, which is lossy.
    struct Case {
        const char* what;
        const char* format;
        bool alpha;
        std::function<bytes(const bytes&)> encode;
        int tolerance;
    };
    const auto w = width, h = height;
    const Case cases[] = {
        {"png", "PNG", true, [&](const bytes& p) { return png_of(w, h, p); }, 0},
        {"jpeg", "JPEG", false, [&](const bytes& p) { return jpeg_of(w, h, p); }, 6},
        {"gif", "GIF", false, [&](const bytes& p) { return gif_of(w, h, p); }, 0},
        {"interlaced gif", "GIF", false, [&](const bytes& p) { return gif_of(w, h, p, true); }, 0},
        // libtiff hands colours multiplied by alpha; taking that back loses precision where alpha
        // is low (35 at the last pixel).
        {"tiff", "TIFF", true, [&](const bytes& p) { return tiff_of(w, h, p); }, 8},
        {"bmp 24-bit", "BMP", false, [&](const bytes& p) { return bmp_of(w, h, p); }, 0},
        {"bmp 32-bit", "BMP", true, [&](const bytes& p) { return bmp_of(w, h, p, true); }, 0},
        {"bmp rle8", "BMP", false, [&](const bytes& p) { return bmp_rle8_of(w, h, p); }, 0},
        {"tga", "TGA", true, [&](const bytes& p) { return tga_of(w, h, p); }, 0},
        {"tga rle", "TGA", true, [&](const bytes& p) { return tga_of(w, h, p, true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference is made with or without alpha to match the format, since all four channels
        // are compared, alpha included.
        const bytes reference = reference_rgba(width, height, c.alpha);
        const decode_result result = decode(c.encode(reference), c.format);
        ASSERT_EQ(result.outcome, decode_outcome::decoded);
        EXPECT_EQ(result.image.width, width);
        EXPECT_EQ(result.image.height, height);
        // Stops here on a wrong size, because the loop below indexes both buffers by the
        // reference's length.
        ASSERT_EQ(result.image.pixels.size(), reference.size());
        // For a failure at i = 47 the message names pixel 1,2 channel 3: 47 / 4 is pixel 11, in
        // the third row of 5.
        for (std::size_t i = 0; i < reference.size(); ++i)
            ASSERT_NEAR(result.image.pixels[i], reference[i], c.tolerance)
                << "pixel " << i / 4 % width << "," << i / 4 / width << " channel " << i % 4;
    }
}

TEST(ImageDecoder, CraftedImagesAreRefusedWithoutHarm)
{
    // The outcome tells two refusals apart: damaged for data that the decoder found bad, failed
    // for a broken limit or a format it does not know. The unknown format is given a good PNG, so
    // only its name can be the reason.
    struct Case {
        const char* what;
        const char* format;
        bytes encoded;
        decode_outcome outcome;
    };
    const Case cases[] = {
        {"tga colour map from 65535", "TGA", tga_colour_map_from_65535(), decode_outcome::damaged},
        {"gif lzw code size 12", "GIF", gif_lzw_code_size_12(), decode_outcome::damaged},
        {"bmp rle8 run past its row", "BMP", bmp_rle8_run_past_row(), decode_outcome::damaged},
        // The limits hold for what would be decoded, whatever the header said.
        {"gif frame beyond its screen", "GIF", gif_frame_larger_than_screen(),
         decode_outcome::failed},
        {"tiff width given twice", "TIFF", tiff_width_given_twice(), decode_outcome::failed},
        // An empty image reaches each decoder with no data pointer at all.
        {"empty png", "PNG", {}, decode_outcome::damaged},
        {"empty jpeg", "JPEG", {}, decode_outcome::damaged},
        {"empty gif", "GIF", {}, decode_outcome::damaged},
        {"empty tiff", "TIFF", {}, decode_outcome::damaged},
        {"empty bmp", "BMP", {}, decode_outcome::damaged},
        {"empty tga", "TGA", {}, decode_outcome::damaged},
        {"unknown format", "XYZ", png_of(1, 1, reference_rgba(1, 1, false)),
         decode_outcome::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = steady_clock::now();
        const decode_result result = decode(c.encoded, c.format);
        EXPECT_EQ(result.outcome, c.outcome);
        // A refused image must not bring along pixels decoded before the fault was met.
        EXPECT_TRUE(result.image.pixels.empty());
        EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
    }
}

#ifdef _WIN32
bool under_wine()
{
    // Wine's ntdll exports this function and the one in Windows does not. The module is loaded in
    // every process, so the handle needs no loading or release.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A decoder stand-in: the stand-in program, told its `steps` through the environment that the
// child inherits.
class FakeDecoder {
public:
    explicit FakeDecoder(const std::string&, const std::string& steps)
    {
        SetEnvironmentVariableA("TARNWICK_STAND_IN", steps.c_str());
    }
    // A null value deletes the variable, so children started later do not inherit these steps.
    ~FakeDecoder() { SetEnvironmentVariableA("TARNWICK_STAND_IN", nullptr); }
    std::string path() const { return utf8(std::filesystem::absolute(TARNWICK_STAND_IN)); }
};
#else
// A decoder stand-in: a shell script with `body`, in a directory of its own.
class FakeDecoder {
public:
    explicit FakeDecoder(const std::string& name, const std::string& body)
    {
        // The process id keeps test programs that run at the same time from overwriting each
        // other's scripts.
        const auto directory = std::filesystem::temp_directory_path() /
                               ("tarnwick-fake-decoder-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        m_path = (directory / name).string();
        // The stream is a temporary that closes at the end of the statement. The script is then
        // complete, and not open for writing, which can make the system refuse to run it.
        std::ofstream(m_path) << "#!/bin/sh\n" << body << "\n";
        chmod(m_path.c_str(), 0700);
    }
    ~FakeDecoder() { std::filesystem::remove(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
#endif

TEST(ImageDecoder, AChildThatFailsIsAFailureInGoodTime)
{
    struct Case {
        const char* what;
        const char* body;  // the stand-in's shell script
        const char* steps; // what the Windows stand-in does instead
        image_decoder_limits limits;
    };
    image_decoder_limits quick;
    quick.wall_time = milliseconds(500);
    // Answers that break the protocol: status, width, height as little-endian words.
    const Case cases[] = {
        {"crash", "kill -SEGV $$", "crash", {}},
        {"killed", "kill -KILL $$", "terminate", {}},
        {"sleeps past the wall time", "exec sleep 60", "sleep", quick},
        {"no answer", "cat >/dev/null", "read", {}},
        {"more pixels than the limits",
         "cat >/dev/null; printf '\\0\\0\\0\\0\\377\\377\\0\\0\\1\\0\\0\\0'",
         "read;write 00000000ffff000001000000", {}},
        {"pixels cut short", "cat >/dev/null; printf '\\0\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\1\\2'",
         "read;write 0000000001000000010000000102", {}},
        {"bytes after the pixels",
         "cat >/dev/null; printf '\\0\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\1\\2\\3\\4\\5'",
         "read;write 0000000001000000010000000102030405", {}},
        {"a good answer, then exit 1",
         "cat >/dev/null; printf '\\0\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\1\\2\\3\\4'; exit 1",
         "read;write 00000000010000000100000001020304;exit 1", {}},
        {"an unknown status", "cat >/dev/null; printf '\\7\\0\\0\\0'", "read;write 07000000",
         {}},
    };
    const bytes png = png_of(width, height, reference_rgba(width, height, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and gone at the end of the round, so the script or variable is
        // free for the next.
        const FakeDecoder fake("decoder", on_windows ? c.steps : c.body);
        const auto start = steady_clock::now();
        const decode_result result = decode_in_process(fake.path(), png, "PNG", {}, c.limits);
        EXPECT_EQ(result.outcome, decode_outcome::failed);
        // Generous for a loaded machine, yet well short of the 60-second sleep, so waiting for the
        // child to finish by itself would fail.
        EXPECT_LT(steady_clock::now() - start, milliseconds(15000));
    }

    // The same stand-in with a valid answer decodes, so the cases above fail for their reason.
    const FakeDecoder good(
        "decoder",
        on_windows ? "read;write 00000000010000000100000001020304"
                   : "cat >/dev/null; printf '\\0\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0\\1\\2\\3\\4'");
    const decode_result result = decode_in_process(good.path(), png, "PNG");
    ASSERT_EQ(result.outcome, decode_outcome::decoded);
    EXPECT_EQ(result.image.pixels, (std::vector<unsigned char>{1, 2, 3, 4}));

    EXPECT_EQ(decode_in_process(utf8(std::filesystem::temp_directory_path() /
                                     "tarnwick-no-such-decoder"),
                                png, "PNG")
                  .outcome,
              decode_outcome::failed);
    // A bare program name with no directory before it has to fail as well.
    EXPECT_EQ(decode_in_process("tarnwick-decode", png, "PNG").outcome, decode_outcome::failed);
}

TEST(ImageDecoder, TheDecoderRunsFromADirectoryWithSpacesAndAccents)
{
    // The program's path is the first word of the child's command line: quoted, and passed to
    // the system in UTF-16 on Windows.
    const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                            std::filesystem::path(u8"tarnwick décodeur ✓");
    // Clears what an interrupted run may have left: copy_file refuses to replace an existing file.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    // Keeps the decoder's own file name, and with it the extension that programs have on Windows.
    const std::filesystem::path copy =
        directory / std::filesystem::path(TARNWICK_DECODER).filename();
    std::filesystem::copy_file(std::filesystem::absolute(TARNWICK_DECODER), copy);
    const bytes reference = reference_rgba(width, height, true);
    const decode_result result =
        decode_in_process(utf8(copy), png_of(width, height, reference), "PNG");
    // Cleaned up before the assertions, since a failing ASSERT returns at once and would leave the
    // directory behind.
    std::filesystem::remove_all(directory);
    ASSERT_EQ(result.outcome, decode_outcome::decoded);
    EXPECT_EQ(result.image.pixels, reference);
}

TEST(ImageDecoder, CancellingEndsTheChildAtOnce)
{
    const FakeDecoder fake("sleeper", on_windows ? "sleep" : "exec sleep 60");
    std::stop_source stop;
    // The thread refers to `stop`, which is declared first and so destroyed last, and jthread
    // joins by itself on leaving the test. The pause lets the child start, so that the cancel
    // meets it asleep.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(milliseconds(100));
        stop.request_stop();
    });
    const auto start = steady_clock::now();
    const decode_result result =
        decode_in_process(fake.path(), bytes(1000, 1), "PNG", stop.get_token());
    // A cancel has an outcome of its own, so a caller can tell it from an image that could not be
    // decoded.
    EXPECT_EQ(result.outcome, decode_outcome::cancelled);
    EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
}

TEST(ImageDecoder, TheCpuTimeLimitHolds)
{
#ifdef _WIN32
    if (under_wine())
        GTEST_SKIP() << "Wine does not end a job's process at its CPU time limit";
#endif
    const FakeDecoder fake("decoder",
                           on_windows ? "read;spin" : "cat >/dev/null; while :; do :; done");
    image_decoder_limits one_cpu_second;
    one_cpu_second.cpu_seconds = 1;
    // The wall time is set far above the 15 seconds checked below, so a pass means that the CPU
    // limit ended the child.
    one_cpu_second.wall_time = milliseconds(60000);
    const auto start = steady_clock::now();
    const bytes png = png_of(width, height, reference_rgba(width, height, true));
    EXPECT_EQ(decode_in_process(fake.path(), png, "PNG", {}, one_cpu_second).outcome,
              decode_outcome::failed);
    EXPECT_LT(steady_clock::now() - start, milliseconds(15000));
}

#ifdef _WIN32
TEST(ImageDecoder, TheDecoderInheritsOnlyItsPipes)
{
    // An inheritable handle that the child must not get: this test's own, signalled.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Created with manual reset and already signalled, so it stays signalled for as long as the
    // test holds it.
    const HANDLE event = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    char steps[128];
    std::snprintf(steps, sizeof steps, "holds %llx;read;write 00000000010000000100000001020304",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(event)));
    const FakeDecoder fake("decoder", steps);
    const bytes png = png_of(width, height, reference_rgba(width, height, true));
    const decode_outcome outcome = decode_in_process(fake.path(), png, "PNG").outcome;
    // The event has to stay open while the child runs, or the child would lack it for the wrong
    // reason. It is closed before the check so that it is released either way.
    CloseHandle(event);
    EXPECT_EQ(outcome, decode_outcome::decoded);
}

TEST(ImageDecoder, TheDecoderStartsNoProcessOfItsOwn)
{
    if (under_wine())
        GTEST_SKIP() << "Wine does not hold a job to its number of processes";
    // Exit 5 once it has started a process, a good answer otherwise.
    const FakeDecoder fake("decoder", "spawn;read;write 00000000010000000100000001020304");
    const bytes png = png_of(width, height, reference_rgba(width, height, true));
    EXPECT_EQ(decode_in_process(fake.path(), png, "PNG").outcome, decode_outcome::decoded);
}
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under the address and thread sanitizers, which reserve far more address space for
// themselves than such a limit allows.
TEST(ImageDecoder, TheAddressSpaceLimitHolds)
{
#ifdef _WIN32
    if (under_wine())
        GTEST_SKIP() << "Wine does not hold a job's process to its memory limit";
#endif
    // 2048 x 2048: 12 MiB encoded and 16 MiB of pixels, fine within the default limit, not within
    // 24 MiB of address space for the whole process.
    const bytes big = bmp_of(2048, 2048, bytes(std::size_t{2048} * 2048 * 4, 0x80));
    // Shows first that the image itself is good, so the failure under the small limit is the
    // limit's doing.
    EXPECT_EQ(decode(big, "BMP").outcome, decode_outcome::decoded);
    image_decoder_limits small;
    // The encoded image and its pixels make 28 MiB together, which cannot fit in 24 even before
    // the program itself is counted.
    small.address_space = 24u << 20;
    EXPECT_EQ(decode(big, "BMP", small).outcome, decode_outcome::failed);
}
#endif

TEST(ImageDecoder, PreviewContentShowsPixelsOrSaysWhy)
{
    preview_content content;
    content.what = preview_content::kind::image;
    content.format = "PNG";
    content.bytes = png_of(width, height, reference_rgba(width, height, true));
    // Changes the content in place: on success it fills in size and pixels and drops the encoded
    // bytes, and on failure it turns the kind into a message.
    decode_image_content(content, real_decoder());
    ASSERT_EQ(content.what, preview_content::kind::image);
    EXPECT_EQ(content.size.width, width);
    EXPECT_EQ(content.pixels.pixels, reference_rgba(width, height, true));
    EXPECT_TRUE(content.bytes.empty());

    // Starts from an empty value, so that nothing left from the image before can satisfy the
    // checks below.
    content = {};
    content.what = preview_content::kind::image;
    content.format = "BMP";
    content.bytes = bmp_rle8_run_past_row();
    decode_image_content(content, real_decoder());
    EXPECT_EQ(content.what, preview_content::kind::message);
    // Damaged data is reported with its format's name, while the failed outcome of the next case
    // gets a general message, since there the data is not known to be at fault.
    EXPECT_EQ(content.message, "The image is damaged: its BMP data cannot be decoded");

    content = {};
    content.what = preview_content::kind::image;
    content.format = "GIF";
    content.bytes = gif_frame_larger_than_screen();
    decode_image_content(content, real_decoder());
    EXPECT_EQ(content.what, preview_content::kind::message);
    EXPECT_EQ(content.message, "This image could not be decoded");

    // Where there is no decoder at all, the message says so and where it should be.
    const std::string missing = utf8(std::filesystem::absolute(TARNWICK_DECODER).parent_path() /
                                     "no-such-decoder");
    content = {};
    content.what = preview_content::kind::image;
    content.format = "PNG";
    content.bytes = png_of(width, height, reference_rgba(width, height, true));
    // The path is repeated word for word in the message, so the test passes and compares the same
    // UTF-8 string.
    decode_image_content(content, missing);
    EXPECT_EQ(content.what, preview_content::kind::message);
    EXPECT_EQ(content.message, "This image could not be decoded: the image decoder is not "
                               "installed (expected at " + missing + ")");
}

} // namespace
