// Finding a text in one file's content, read piece by piece: the lines that hold it, decoded as
// the preview decodes them, or whether a binary file holds its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "preview/content_sniff.h"

struct content_query {
    std::string text; // UTF-8; an empty text matches nothing
    bool ignore_case = false;
};

// The bytes the preview looks at to tell text from the rest; the scanner decides on as many.
inline constexpr std::size_t content_sniff_bytes = std::size_t{1} << 20;

// A line longer than this is searched and shown in pieces of this many bytes under its own
// number, so that a file without line breaks never has to be held whole; a text that straddles
// two pieces is not found.
inline constexpr std::size_t content_line_limit = std::size_t{1} << 20;

// Fed a file's bytes in order, any number at a time, it reports each line that holds the text.
// Memory stays within the sniffed bytes, one line and what push() is handed.
//
// The first content_sniff_bytes (or the whole file, if shorter) and the name decide what the
// content is, as the preview decides it: text in UTF-8, Windows-1252 or UTF-16, or binary.
// Text is searched line by line in what the preview would show; a binary file is searched for
// the text's UTF-8 bytes (case ignored only for ASCII letters there). Lines end at a line feed;
// one carriage return before it is not part of the line.
class content_scanner {
public:
    // Given each line that matches: its number (the first line is 1) and its text in UTF-8 as
    // the preview shows it. Returns false when no more lines are wanted.
    using line_found = std::function<bool(std::uint64_t line, std::string_view text)>;

    content_scanner(const content_query& query, std::string_view name, line_found found);

    void push(const unsigned char* bytes, std::size_t length);
    // The end of the content: the last line, which has no line feed, is looked at.
    void finish();

    // Nothing more will be reported (the callback said so, or a binary file matched): the rest
    // of the content need not be read.
    bool done() const { return done_; }
    bool is_binary() const { return decided_ && binary_; }
    // For a binary file, whether its bytes hold the text.
    bool binary_match() const { return binary_match_; }
    preview::text_encoding encoding() const { return encoding_; }

private:
    // On the first bytes of the content (at least content_sniff_bytes unless it is shorter).
    void decide(const unsigned char* head, std::size_t length);
    // Bytes that follow those fed before; `last` when nothing follows them.
    void feed(const unsigned char* bytes, std::size_t length, bool last);
    // [begin, end) holds whole lines, each ending in a line feed unit but perhaps the last one
    // when `last`.
    void scan_lines(const unsigned char* begin, const unsigned char* end, bool last);
    void scan_binary(const unsigned char* begin, const unsigned char* end);
    const unsigned char* next_line_feed(const unsigned char* from, const unsigned char* end) const;
    const unsigned char* find_raw(const unsigned char* from, const unsigned char* end) const;
    bool line_matches(const unsigned char* begin, const unsigned char* end) const;
    bool report(const unsigned char* begin, const unsigned char* end);

    content_query query_;
    std::string name_;
    line_found found_;

    bool decided_ = false;
    bool binary_ = false;
    bool binary_match_ = false;
    bool done_ = false;
    preview::text_encoding encoding_ = preview::text_encoding::utf8;
    std::size_t unit_ = 1;    // bytes per code unit: 2 for UTF-16
    bool bom_skipped_ = false;
    // The text as the content's own bytes, where it can be searched for so; empty otherwise
    // (ignoring case, or a character the encoding cannot hold: then nothing matches either).
    std::string raw_needle_;
    bool raw_search_ = false;
    bool unmatchable_ = false;
    std::string folded_needle_;  // for ignoring case in text
    std::string binary_needle_;  // ASCII letters lowered when ignoring case

    std::string head_;    // bytes kept until the content is decided
    std::string pending_; // the start of a line whose end has not come yet
    std::uint64_t line_ = 1; // the number of the line that starts next
    std::uint64_t offset_ = 0; // bytes fed to scan_lines before pending_, for UTF-16 alignment
};
