// Searching files' contents: what a line is and how it is decoded, the same hits in the same
// order on any number of jobs, damaged and large entries, and stopping.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "core_test_util.h"
#include "search/content_search.h"

namespace {

using namespace core_test;
using sga_test::byte_buffer;
using sga_test::DirSpec;
using sga_test::FileSpec;

// Checks the search of file contents at two levels. The scanner tests feed bytes straight to
// content_scanner through scan, whole or in pieces, and compare the lines reported. The search
// tests build an archive in memory with make_fixture, run search_contents over its files through
// run_search and compare hits, failures and the report. A hit names its file by its index in the
// target list, so the fixture's targets must stay in the order the search was given.
byte_buffer bytes(const std::string& text) { return byte_buffer(text.begin(), text.end()); }

// Each reported line as "N:text".
std::vector<std::string> scan(const std::string& content, const std::string& needle,
                              bool ignore_case = false, std::size_t piece = 0,
                              const std::string& name = "file.txt")
{
    std::vector<std::string> lines;
    content_scanner scanner(content_query{needle, ignore_case}, name,
                            [&](std::uint64_t line, std::string_view text) {
                                lines.push_back(std::to_string(line) + ":" + std::string(text));
                                return true;
                            });
    const auto* data = reinterpret_cast<const unsigned char*>(content.data());
    // Piece 0 stands for one push of everything; it can't go through the loop, which would never
    // advance. Otherwise the last piece is cut to what is left: 10 bytes by 3 are pushed as 3, 3,
    // 3 and 1.
    if (piece == 0) {
        scanner.push(data, content.size());
    } else {
        for (std::size_t at = 0; at < content.size(); at += piece)
            scanner.push(data + at, std::min(piece, content.size() - at));
    }
    // No push says that it is the last, so a final line without a break, like "last needle", can
    // only be settled here. The binary result is read after this for the same reason.
    scanner.finish();
    // A binary match has no line number; the bare word can't be mistaken for a reported line,
    // which starts with "N:".
    if (scanner.binary_match())
        lines.push_back("binary");
    return lines;
}

std::string utf16(const std::u16string& text, bool little)
{
    // The byte order mark comes first. After it, u'a' (0x0061) is written as 61 00 in
    // little-endian order and as 00 61 in big-endian order.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

TEST(ContentScanner, FindsLinesAsThePreviewDecodesThem)
{
    // Contents with zero bytes are given with their length, as a plain literal would end at the
    // first zero. In the case across two units the bytes are 00 61 00 62 00 41 0A 00: "ab" in
    // UTF-16LE, 61 00 62 00, does occur, but at odd offset 1, so a plain byte search would report
    // a false match.
    const struct {
        const char* what;
        std::string content;
        std::string needle;
        bool ignore_case;
        std::vector<std::string> lines;
    } cases[] = {
        {"UTF-8, line feeds and CRLF, a last line without a break",
         "alpha needle\r\nbeta\nneedle again\ngamma\nlast needle", "needle", false,
         {"1:alpha needle", "3:needle again", "5:last needle"}},
        {"Windows-1252 shown as UTF-8 and found by its UTF-8 text", "x\ncaf\xE9 au lait\n",
         "caf\xC3\xA9", false, {"2:caf\xC3\xA9 au lait"}},
        {"a character Windows-1252 has no byte for matches nothing", "caf\xE9 \x80 x\n",
         "\xC4\x81", false, {}},
        {"UTF-16LE with its mark", utf16(u"first\nsecond needle\n", true), "needle", false,
         {"2:second needle"}},
        {"UTF-16BE with its mark", utf16(u"needle\r\nno\n", false), "needle", false,
         {"1:needle"}},
        {"UTF-16: a match across two units is none",
         utf16(std::u16string{char16_t(0x6100), char16_t(0x6200), char16_t(0x4100), u'\n'},
               true),
         "ab", false, {}},
        {"case kept unless asked", "NEEDLE\nneedle\n", "needle", false, {"2:needle"}},
        {"case ignored, beyond ASCII too", "\xC3\x89" "COLE\nNeedle\n", "\xC3\xA9" "cole",
         true, {"1:\xC3\x89" "COLE"}},
        {"case ignored in UTF-16", utf16(u"x\nSECOND\n", true), "second", true,
         {"2:SECOND"}},
        {"a binary file is one match", std::string("\x7F" "ELF\0\0\0needle\0", 14), "needle",
         false, {"binary"}},
        {"a binary file without the bytes", std::string("\0\1\2\3needl", 9), "needle", false,
         {}},
        {"an empty text matches nothing", "a\nb\n", "", false, {}},
    };
    for (const auto& c : cases) {
        // Small pieces split what belongs together: the two bytes of a CRLF, of a UTF-16 unit or
        // of the mark, and characters of several bytes. The scanner has to carry such halves over
        // to the next push.
        EXPECT_EQ(scan(c.content, c.needle, c.ignore_case), c.lines) << c.what;
        // However the bytes come, byte by byte or in odd pieces, the lines are the same.
        EXPECT_EQ(scan(c.content, c.needle, c.ignore_case, 1), c.lines) << c.what << ", bytewise";
        EXPECT_EQ(scan(c.content, c.needle, c.ignore_case, 3), c.lines) << c.what << ", by 3";
    }
}

TEST(ContentScanner, LargeContentIsDecidedOnItsStartAndCountedToTheEnd)
{
    // Past the bytes the preview looks at: the kind is decided before the end has come.
    std::string content;
    for (int i = 1; content.size() < 3 * content_sniff_bytes; ++i)
        content += "line " + std::to_string(i) + (i == 90000 ? " needle" : "") + "\n";
    const std::vector<std::string> expected{"90000:line 90000 needle"};
    EXPECT_EQ(scan(content, "needle"), expected);
    // A piece size that is no round number moves the cuts to a different place within a line each
    // time.
    EXPECT_EQ(scan(content, "needle", false, 65536 + 7), expected);
    EXPECT_EQ(scan(content, "NEEDLE", true, 100000), expected);
}

TEST(ContentScanner, ALineLongerThanTheLimitIsShownInPiecesUnderItsNumber)
{
    std::string content = "first\n";
    // One and a half limits put the needle well past the first limit, so it is found only if
    // scanning goes on within the same line.
    content += std::string(content_line_limit + content_line_limit / 2, 'a');
    content += "needle";
    content += std::string(1000, 'b');
    content += "\nneedle after\n";
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1} << 16}) {
        const std::vector<std::string> lines = scan(content, "needle", false, piece);
        ASSERT_EQ(lines.size(), 2u) << piece;
        EXPECT_EQ(lines[0].rfind("2:", 0), 0u);
        EXPECT_NE(lines[0].find("needle"), std::string::npos);
        // The 2 allows for the "2:" that scan puts before the text.
        EXPECT_LE(lines[0].size(), content_line_limit + 2);
        EXPECT_EQ(lines[1], "3:needle after");
    }
}

byte_buffer zlib_fast(const byte_buffer& content)
{
    // compressBound gives room for the worst case; compress2 then replaces length with the bytes
    // it really wrote, and the buffer is cut to that.
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    byte_buffer packed(length);
    EXPECT_EQ(compress2(packed.data(), &length, content.data(),
                        static_cast<uLong>(content.size()), 1),
              Z_OK);
    packed.resize(length);
    return packed;
}

FileSpec zlib_file(const std::string& name, const byte_buffer& content)
{
    return FileSpec{.name = name,
                    .content = content,
                    .storage = sga_test::Storage::zlib,
                    .packed = zlib_fast(content)};
}

// Many small files, one damaged, one binary, one stored, and one large enough to be streamed.
struct search_fixture {
    std::shared_ptr<Archive> archive;
    std::vector<content_target> targets;
};

search_fixture make_fixture(bool with_large)
{
    DirSpec root;
    for (int i = 0; i < 60; ++i) {
        std::string text;
        for (int line = 1; line <= 50; ++line)
            text += "file " + std::to_string(i) + " line " + std::to_string(line) +
                    (line % (i % 7 + 3) == 0 ? " needle" : "") + "\n";
        root.files.push_back(zlib_file("f" + std::to_string(i) + ".txt", bytes(text)));
    }
    // More hits than a worker keeps: handed over as the calling thread finds them.
    std::string many;
    for (int line = 1; line <= 5000; ++line)
        many += "needle number " + std::to_string(line) + " of many\n";
    root.files.push_back(zlib_file("many.txt", bytes(many)));
    root.files.push_back(FileSpec{.name = "stored.txt", .content = bytes("a needle\n")});
    byte_buffer binary = bytes(std::string("\0\0\0needle\0", 10));
    root.files.push_back(zlib_file("image.bin", binary));
    // Its stream ends long before the size its record claims.
    FileSpec damaged = zlib_file("damaged.txt", bytes("needle needle needle\n"));
    // The content is 21 bytes long. It holds the needle, so a search that kept hits from a failed
    // file would show up in the counts.
    damaged.size = 1000;
    root.files.push_back(damaged);
    if (with_large) {
        // Incompressible bytes: more packed bytes than are read at once, so it is streamed.
        byte_buffer large(17u << 20);
        // A fixed seed gives the same bytes on every run. The product wraps at 64 bits, and the
        // top byte is taken because the low bits of such a generator repeat after short periods.
        std::uint64_t state = 12345;
        for (auto& b : large) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(state >> 56);
        }
        const std::string needle = "needle";
        // Just past 16 MiB of the 17, so the match is found only if the stream is read almost to
        // its end.
        std::copy(needle.begin(), needle.end(), large.begin() + (16u << 20) + 11);
        root.files.push_back(zlib_file("large.bin", large));
    }
    sga_test::ArchiveSpec recipe;
    recipe.version = 7;
    recipe.entry_points = {{"data", root}};
    search_fixture fixture;
    fixture.archive = open_built(sga_test::build_archive(recipe));
    const void* top = fixture.archive->directories(nullptr).at(0);
    const item_range files = fixture.archive->files(top);
    // Targets follow the order of the archive's files, which the tests rely on when they expect
    // f0.txt first and large.bin last.
    for (std::uint32_t i = 0; i < files.count; ++i)
        fixture.targets.push_back({files.at(i), "data/" + item_name(*fixture.archive, files.at(i))});
    return fixture;
}

struct search_outcome {
    std::vector<std::string> hits; // "path:line:text" or "path: binary"
    std::vector<std::string> failures;
    content_search_report report;
};

// Runs one search and records all it reports. The callbacks append to the outcome without a lock,
// so the search must not call them from two threads at once, whatever the number of jobs.
search_outcome run_search(const search_fixture& fixture, unsigned jobs, bool first_per_file,
                          const std::atomic<bool>* cancel = nullptr,
                          const std::function<void()>& after_hit = {})
{
    search_outcome out;
    content_search_options options;
    options.jobs = jobs;
    options.cancel = cancel;
    options.first_per_file = first_per_file;
    options.found = [&](const content_hit& hit) {
        const std::string& path = fixture.targets[hit.file].path;
        out.hits.push_back(hit.binary ? path + ": binary"
                                      : path + ":" + std::to_string(hit.line) + ":" + hit.text);
        // Runs after the hit is recorded, so a hit that triggers a stop is itself kept.
        if (after_hit)
            after_hit();
    };
    options.failed = [&](std::size_t file, const std::string& message) {
        out.failures.push_back(fixture.targets[file].path + " | " + message);
    };
    out.report =
        search_contents(*fixture.archive, fixture.targets, content_query{"needle", false}, options);
    return out;
}

TEST(ContentSearch, EveryJobCountGivesTheSameHitsInArchiveOrder)
{
    const search_fixture fixture = make_fixture(true);
    const search_outcome one = run_search(fixture, 1, false);
    // What the files hold, worked out apart from the search.
    std::size_t expected_lines = 0;
    // Whole division counts the matching lines of each file: 50 / 3 is 16. Over the 60 files this
    // comes to 558.
    for (int i = 0; i < 60; ++i)
        expected_lines += 50 / (i % 7 + 3);
    // The 3 are stored.txt, image.bin and large.bin, with one hit each; damaged.txt adds none.
    ASSERT_EQ(one.hits.size(), expected_lines + 5000 + 3);
    EXPECT_EQ(one.hits.front(), "data/f0.txt:3:file 0 line 3 needle");
    EXPECT_EQ(one.hits[expected_lines], "data/many.txt:1:needle number 1 of many");
    EXPECT_EQ(one.hits[expected_lines + 4999], "data/many.txt:5000:needle number 5000 of many");
    expected_lines += 5000;
    EXPECT_EQ(one.hits[expected_lines], "data/stored.txt:1:a needle");
    EXPECT_EQ(one.hits[expected_lines + 1], "data/image.bin: binary");
    EXPECT_EQ(one.hits.back(), "data/large.bin: binary");
    ASSERT_EQ(one.failures.size(), 1u);
    EXPECT_EQ(one.failures[0].rfind("data/damaged.txt | ", 0), 0u) << one.failures[0];
    EXPECT_NE(one.failures[0].find("of data/damaged.txt"), std::string::npos) << one.failures[0];
    EXPECT_EQ(one.report.failures, 1u);
    // 65 targets, of which the damaged one counts as a failure and not as a searched file.
    EXPECT_EQ(one.report.files, fixture.targets.size() - 1);
    EXPECT_EQ(one.report.matching_files, 64u);
    EXPECT_FALSE(one.report.stopped);

    for (const unsigned jobs : {2u, 4u, 9u}) {
        const search_outcome many = run_search(fixture, jobs, false);
        // Whole lists are compared, so a hit out of order fails just as a lost or doubled one
        // does.
        EXPECT_EQ(many.hits, one.hits) << jobs << " jobs";
        EXPECT_EQ(many.failures, one.failures) << jobs << " jobs";
    }
}

TEST(ContentSearch, OneHitPerFileWhenOnlyPathsAreWanted)
{
    const search_fixture fixture = make_fixture(false);
    for (const unsigned jobs : {1u, 4u}) {
        const search_outcome paths = run_search(fixture, jobs, true);
        // The 60 small files, many.txt, stored.txt and image.bin; the damaged file gives no path.
        ASSERT_EQ(paths.hits.size(), 63u) << jobs;
        EXPECT_EQ(paths.hits[0], "data/f0.txt:3:file 0 line 3 needle");
        EXPECT_EQ(paths.hits[1], "data/f1.txt:4:file 1 line 4 needle");
        EXPECT_EQ(paths.report.matching_files, 63u);
    }
}

TEST(ContentSearch, AStopEndsTheSearchEarlyAndSaysSo)
{
    const search_fixture fixture = make_fixture(false);
    for (const unsigned jobs : {1u, 4u}) {
        // Stopped at the first hit, as a newer search stops an older one.
        std::atomic<bool> cancel{false};
        // The flag is set inside the callback for the first hit, while f0.txt is being handed
        // over. With 4 jobs, other files may have been searched by then, and their hits must be
        // dropped.
        const search_outcome stopped =
            run_search(fixture, jobs, false, &cancel, [&] { cancel = true; });
        EXPECT_TRUE(stopped.report.stopped) << jobs;
        EXPECT_LT(stopped.report.files, fixture.targets.size()) << jobs;
        // Only the file being handed over when the stop came gives hits.
        for (const std::string& hit : stopped.hits)
            EXPECT_EQ(hit.rfind("data/f0.txt:", 0), 0u) << hit;
    }
    // Set before the search begins, so not even the first file may be counted.
    std::atomic<bool> before{true};
    const search_outcome nothing = run_search(fixture, 4, false, &before);
    EXPECT_TRUE(nothing.report.stopped);
    EXPECT_TRUE(nothing.hits.empty());
    EXPECT_EQ(nothing.report.files, 0u);
}

} // namespace
