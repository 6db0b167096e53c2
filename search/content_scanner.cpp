// Lines are found in the content's own encoding; only a line that holds the text is decoded,
// unless case is ignored, when every line is decoded and folded before it is looked at.
#include "search/content_scanner.h"

#include <algorithm>
#include <cstring>

#include "archive/name_text.h"
#include "preview/text_decode.h"
#include "search/search_index.h"

namespace {

// The code points of UTF-8 text; what does not decode becomes U+FFFD.
std::u32string code_points(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Length 0 marks bytes that cannot start a character: continuation bytes, and 0xC0 and
        // 0xC1, which could only begin overlong forms.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. E2 82 AC starts as 0x02, becomes 0x82 with
        // the second byte and 0x20AC with the third.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(ok ? c : char32_t{0xFFFD});
        // After a bad sequence only the lead byte is skipped, so the next character is not
        // swallowed: C3 41 gives U+FFFD and then "A".
        i += ok ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

// The text as the bytes of `encoding`; false when a character has no form there.
bool encode(std::string_view text, preview::text_encoding encoding, std::string& out)
{
    using preview::text_encoding;
    if (encoding == text_encoding::utf8) {
        out.assign(text);
        return true;
    }
    out.clear();
    for (const char32_t c : code_points(text)) {
        if (encoding == text_encoding::windows1252) {
            int byte = -1;
            // Looks the character up backwards by trying all 256 bytes; the lowest that maps to it
            // wins. Finding none makes the whole query unencodable.
            for (int b = 0; b < 256 && byte < 0; ++b)
                if (windows1252_char(static_cast<unsigned char>(b)) == c)
                    byte = b;
            if (byte < 0)
                return false;
            out.push_back(static_cast<char>(byte));
            continue;
        }
        const auto unit = [&](char32_t u) {
            const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            out.push_back(encoding == text_encoding::utf16le ? low : high);
            out.push_back(encoding == text_encoding::utf16le ? high : low);
        };
        if (c >= 0x10000) {
            // Characters above U+FFFF take a surrogate pair: U+1F600 leaves 0xF600, whose upper
            // bits give D83D and lower ten bits DE00, written in little-endian order as 3D D8 00
            // DE.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return true;
}

// The query and the decoded lines both go through this, so they are compared in the same form.
std::string folded(std::string_view utf8)
{
    return folded_text(name_text(utf8));
}

// Changes ASCII letters only, whatever the locale, and keeps the length, which suits bytes of
// unknown meaning.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

content_scanner::content_scanner(const content_query& query, std::string_view name,
                                 line_found found)
    : query_(query), name_(name), found_(std::move(found))
{
    // No line holds a line feed, and an empty text would match every line.
    unmatchable_ = query_.text.empty() || query_.text.find('\n') != std::string::npos;
    binary_needle_ = query_.text;
    if (query_.ignore_case)
        std::transform(binary_needle_.begin(), binary_needle_.end(), binary_needle_.begin(),
                       ascii_lower);
    // Being done from the start makes push and feed ignore all content. It also keeps an empty
    // needle away from feed, where its size minus one would wrap round.
    if (unmatchable_)
        done_ = true;
}

void content_scanner::decide(const unsigned char* head, std::size_t length)
{
    // At most content_sniff_bytes are looked at, however many have come in, so the size of the
    // pushed pieces does not sway the result.
    const preview::content_type type = preview::sniff_content(
        preview::bytes_view(head, std::min(length, content_sniff_bytes)), name_);
    decided_ = true;
    binary_ = type.kind != preview::content_kind::text;
    if (binary_)
        return;
    encoding_ = type.encoding;
    // Every later step through the text moves by this many bytes, so that UTF-16 is never read
    // from the middle of a unit.
    unit_ = encoding_ == preview::text_encoding::utf16le ||
                    encoding_ == preview::text_encoding::utf16be
                ? 2
                : 1;
    if (query_.ignore_case) {
        folded_needle_ = folded(query_.text);
    } else {
        raw_search_ = true;
        // A character the encoding lacks cannot occur in the content, so the scan ends before its
        // first line.
        if (!encode(query_.text, encoding_, raw_needle_)) {
            unmatchable_ = true;
            done_ = true;
        }
    }
}

void content_scanner::push(const unsigned char* bytes, std::size_t length)
{
    if (done_ || length == 0)
        return;
    if (decided_) {
        feed(bytes, length, false);
        return;
    }
    if (head_.empty() && length >= content_sniff_bytes) {
        // Decided on the bytes as given, without keeping a copy of them.
        decide(bytes, length);
        feed(bytes, length, false);
        return;
    }
    // Short first pieces are gathered until there is enough to tell the type; nothing is searched
    // before that.
    head_.append(reinterpret_cast<const char*>(bytes), length);
    if (head_.size() < content_sniff_bytes)
        return;
    decide(reinterpret_cast<const unsigned char*>(head_.data()), head_.size());
    std::string head;
    // The swap empties the member while the local string keeps the bytes alive for the call to
    // feed.
    head.swap(head_);
    feed(reinterpret_cast<const unsigned char*>(head.data()), head.size(), false);
}

// Must follow the last push. Content too short to be decided on is still waiting in head_, and a
// last line without a line feed in pending_; both are searched only here.
void content_scanner::finish()
{
    if (!decided_) {
        decide(reinterpret_cast<const unsigned char*>(head_.data()), head_.size());
        std::string head;
        head.swap(head_);
        feed(reinterpret_cast<const unsigned char*>(head.data()), head.size(), true);
        return;
    }
    feed(nullptr, 0, true);
}

void content_scanner::feed(const unsigned char* bytes, std::size_t length, bool last)
{
    if (done_)
        return;
    if (binary_) {
        // A match may straddle two pieces: the bytes that could begin one are kept.
        const std::size_t keep = binary_needle_.size() - 1;
        if (pending_.empty()) {
            scan_binary(bytes, bytes + length);
            const std::size_t tail = std::min(keep, length);
            pending_.assign(reinterpret_cast<const char*>(bytes + length - tail), tail);
            return;
        }
        pending_.append(reinterpret_cast<const char*>(bytes), length);
        const auto* begin = reinterpret_cast<const unsigned char*>(pending_.data());
        scan_binary(begin, begin + pending_.size());
        if (pending_.size() > keep)
            pending_.erase(0, pending_.size() - keep);
        return;
    }

    const unsigned char* begin = bytes;
    const unsigned char* end = bytes + length;
    // The unfinished line from earlier is joined with the new bytes. The pointers are taken after
    // the append, which may move the buffer, and stay valid only while pending_ is left alone.
    if (!pending_.empty()) {
        pending_.append(reinterpret_cast<const char*>(bytes), length);
        begin = reinterpret_cast<const unsigned char*>(pending_.data());
        end = begin + pending_.size();
    }
    if (last) {
        // Nothing more will come, so the rest counts as a line even without a line feed.
        scan_lines(begin, end, true);
        pending_.clear();
        return;
    }
    // Whole units only, then back to just after the last line feed among them.
    const unsigned char* whole = begin + (end - begin) / static_cast<std::ptrdiff_t>(unit_) *
                                             static_cast<std::ptrdiff_t>(unit_);
    const unsigned char* cut = whole;
    // Walks back one unit at a time. In "ab\ncd" the cut lands after the line feed and "cd" waits;
    // with no line feed it ends at the beginning and everything waits.
    while (cut > begin) {
        const unsigned char* unit = cut - unit_;
        if (next_line_feed(unit, cut) == unit)
            break;
        cut = unit;
    }
    // A line longer than the limit goes in pieces of whole units.
    while (static_cast<std::size_t>(end - cut) > content_line_limit && !done_) {
        // The complete lines go first, so that reports stay in order and line_ is right for the
        // long line.
        if (cut > begin)
            scan_lines(begin, cut, false);
        const unsigned char* piece_end = cut + content_line_limit;
        if (line_matches(cut, piece_end))
            report(cut, piece_end);
        // Moving both past the piece keeps it from being scanned again. line_ does not move, so
        // all pieces of a line carry the same number.
        begin = cut = piece_end;
    }
    if (cut > begin && !done_)
        scan_lines(begin, cut, false);
    if (done_) {
        pending_.clear();
        return;
    }
    // Copied before pending_ changes, because cut may point into it. After the loop above this is
    // no more than content_line_limit bytes.
    std::string rest(reinterpret_cast<const char*>(cut), static_cast<std::size_t>(end - cut));
    pending_.swap(rest);
}

const unsigned char* content_scanner::next_line_feed(const unsigned char* from,
                                                     const unsigned char* end) const
{
    // A plain byte search is enough here: in UTF-8 the byte 0x0A never occurs inside a longer
    // character.
    if (unit_ == 1)
        return static_cast<const unsigned char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    const bool little = encoding_ == preview::text_encoding::utf16le;
    // The start must lie on a unit boundary. Both bytes are compared, so U+010A, stored
    // little-endian as 0A 01, is not taken for a line feed.
    for (; end - from >= 2; from += 2)
        if (from[little ? 0 : 1] == '\n' && from[little ? 1 : 0] == 0)
            return from;
    return nullptr;
}

const unsigned char* content_scanner::find_raw(const unsigned char* from,
                                               const unsigned char* end) const
{
    const std::string_view hay(reinterpret_cast<const char*>(from),
                               static_cast<std::size_t>(end - from));
    // Positions count from the start pointer, which must therefore be on a unit boundary. Looking
    // for "A" as 41 00 in the little-endian bytes 00 41 00 42 hits at offset 1, which is odd, so
    // the search goes on from 2.
    for (std::size_t at = 0;; ++at) {
        at = hay.find(raw_needle_, at);
        if (at == std::string_view::npos)
            return nullptr;
        // In UTF-16 only a match on a unit's first byte is one.
        if (at % unit_ == 0)
            return from + at;
    }
}

bool content_scanner::line_matches(const unsigned char* begin, const unsigned char* end) const
{
    if (raw_search_)
        return find_raw(begin, end) != nullptr;
    // Folding needs characters rather than bytes, so the line is decoded first, which makes
    // ignoring case the slower path.
    const std::string shown = preview::decode_text(
        preview::bytes_view(begin, static_cast<std::size_t>(end - begin)), encoding_);
    return folded(shown).find(folded_needle_) != std::string::npos;
}

bool content_scanner::report(const unsigned char* begin, const unsigned char* end)
{
    // A carriage return before the line feed belongs to the line break.
    if (end - begin >= static_cast<std::ptrdiff_t>(unit_)) {
        const unsigned char* unit = end - unit_;
        const bool cr = unit_ == 1 ? unit[0] == '\r'
                        : encoding_ == preview::text_encoding::utf16le
                            ? unit[0] == '\r' && unit[1] == 0
                            : unit[0] == 0 && unit[1] == '\r';
        if (cr)
            end = unit;
    }
    const std::string shown = preview::decode_text(
        preview::bytes_view(begin, static_cast<std::size_t>(end - begin)), encoding_);
    // A false from the callback ends the whole scan: the loops in feed and scan_lines test done_.
    if (!found_(line_, shown))
        done_ = true;
    return !done_;
}

void content_scanner::scan_lines(const unsigned char* begin, const unsigned char* end, bool last)
{
    const unsigned char* pos = begin;
    while (pos < end && !done_) {
        if (raw_search_) {
            // Jumps straight to the next hit instead of testing line after line. The query holds
            // no line feed, so a hit lies within one line.
            const unsigned char* hit = find_raw(pos, end);
            if (!hit) {
                // No match in the rest: only its lines are counted.
                for (const unsigned char* lf = next_line_feed(pos, end); lf;
                     lf = next_line_feed(pos, end)) {
                    ++line_;
                    pos = lf + unit_;
                }
                return;
            }
            // Catches up with the hit, counting the lines passed over. With "x" in "aa\nbb\ncx"
            // the hit is at 7; two line feeds are counted and pos stops at 6, the start of the
            // hit's line.
            for (const unsigned char* lf = next_line_feed(pos, hit); lf;
                 lf = next_line_feed(pos, hit)) {
                ++line_;
                pos = lf + unit_;
            }
        }
        const unsigned char* lf = next_line_feed(pos, end);
        const unsigned char* line_end = lf ? lf : end;
        if (!lf && !last)
            return; // cannot happen: the caller hands whole lines
        if (line_end - pos > static_cast<std::ptrdiff_t>(content_line_limit)) {
            // Shown in pieces, as a line that comes in parts is.
            for (const unsigned char* piece = pos; piece < line_end && !done_;
                 piece += content_line_limit) {
                const unsigned char* piece_end =
                    std::min(line_end, piece + content_line_limit);
                // Each piece is tested by itself, since the hit found above may lie in another
                // one.
                if (line_matches(piece, piece_end))
                    report(piece, piece_end);
            }
        } else if (raw_search_ || line_matches(pos, line_end)) {
            report(pos, line_end);
        }
        if (!lf)
            return;
        ++line_;
        // Going on after the line feed means a line with several hits is reported once.
        pos = lf + unit_;
    }
}

void content_scanner::scan_binary(const unsigned char* begin, const unsigned char* end)
{
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length < binary_needle_.size())
        return;
    bool found = false;
    if (!query_.ignore_case) {
        found = std::string_view(reinterpret_cast<const char*>(begin), length)
                    .find(binary_needle_) != std::string_view::npos;
    } else {
        const auto same = [](unsigned char a, char b) {
            // The constructor has already lowered the needle, so only the content's byte is
            // lowered here.
            return ascii_lower(static_cast<char>(a)) == b;
        };
        found = std::search(begin, end, binary_needle_.begin(), binary_needle_.end(), same) != end;
    }
    if (found) {
        // Binary content has no lines to report: found_ is not called, and the first match settles
        // the answer and ends the scan.
        binary_match_ = true;
        done_ = true;
    }
}
