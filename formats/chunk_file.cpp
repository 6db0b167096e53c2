// The walk over a chunk file's tree, every size checked against the end of its parent.
#include "formats/chunk_file.h"

#include <algorithm>
#include <cstring>

#include "formats/format_error.h"
#include "io/utf16.h"

namespace formats {
namespace {

// Reads low byte first without a bounds check; callers make sure that at + 4 stays within the
// span. The casts come before the shifts because a byte promoted to int could shift into the sign
// bit.
std::uint32_t u32_at(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Without a NUL the whole span is the name. The round trip through UTF-16 turns malformed input
// into valid UTF-8.
std::string name_from(std::span<const unsigned char> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), 0);
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<std::size_t>(nul - bytes.begin()));
    return utf8_from_utf16(utf16_from_utf8(raw));
}

// count and full are shared by all levels of the recursion, so the chunk limit holds for the whole
// tree and not per folder. problems refers to the caller's list, which must outlive the walker.
struct walker {
    std::span<const unsigned char> file;
    std::size_t fixed_header; // bytes of a chunk header before its name
    bool version3;
    std::vector<chunk_problem>& problems;
    std::size_t count = 0;
    bool full = false;

    void report(std::size_t at, std::string message) { problems.push_back({at, std::move(message)}); }

    // Appends the chunks found in [begin, end) to out, calling itself for folder payloads with the
    // payload's own end. It gives up on the list at the first chunk whose extent is unreliable,
    // because the next header could not then be located.
    void walk(std::size_t begin, std::size_t end, unsigned depth, std::vector<chunk>& out)
    {
        std::size_t pos = begin;
        while (pos < end && !full) {
            // Setting full also stops the enclosing loops as the recursion unwinds; folders
            // already being read still reach their lists with the children read so far.
            if (count == max_chunk_count) {
                full = true;
                report(pos, "more than " + std::to_string(max_chunk_count) +
                                " chunks: the rest from offset " + std::to_string(pos) +
                                " is not read");
                return;
            }
            ++count;
            const std::size_t left = end - pos;
            // The length test comes first so that memcmp never reads beyond the parent.
            if (left < 4 || (std::memcmp(&file[pos], "DATA", 4) != 0 &&
                             std::memcmp(&file[pos], "FOLD", 4) != 0)) {
                if (left < 4)
                    report(pos, "chunk header at offset " + std::to_string(pos) +
                                    " is truncated: " + std::to_string(left) + " bytes remain");
                else
                    report(pos, "unknown chunk type at offset " + std::to_string(pos));
                return;
            }
            chunk c;
            c.kind = file[pos] == 'D' ? chunk_kind::data : chunk_kind::folder;
            c.offset = pos;
            // Cut after a readable type word: the chunk is still listed, with as much of its id as
            // there is, and its version and size stay 0.
            if (left < fixed_header) {
                std::copy_n(&file[pos + 4], std::min<std::size_t>(4, left - 4), c.id.begin());
                c.truncated = true;
                c.data = file.subspan(end, 0);
                report(pos, "chunk header at offset " + std::to_string(pos) + " is truncated: " +
                                std::to_string(left) + " of " + std::to_string(fixed_header) +
                                " bytes remain");
                out.push_back(std::move(c));
                return;
            }
            std::copy_n(&file[pos + 4], 4, c.id.begin());
            c.version = u32_at(file, pos + 8);
            c.size = u32_at(file, pos + 12);
            const std::uint32_t name_length = u32_at(file, pos + 16);
            if (version3) {
                c.min_version = u32_at(file, pos + 20);
                c.flags = u32_at(file, pos + 24);
            }
            const std::size_t name_at = pos + fixed_header;
            // name_at is at most end here, as the fixed header fits, so the subtraction cannot
            // wrap.
            if (name_length > end - name_at) {
                c.name = name_from(file.subspan(name_at, end - name_at));
                c.truncated = true;
                c.data = file.subspan(end, 0);
                report(pos, "chunk " + c.label() + " at offset " + std::to_string(pos) +
                                " declares a name of " + std::to_string(name_length) +
                                " bytes where " + std::to_string(end - name_at) + " remain");
                out.push_back(std::move(c));
                return;
            }
            c.name = name_from(file.subspan(name_at, name_length));
            const std::size_t data_at = name_at + name_length;
            // A payload that overruns is clamped to end, and a folder is still walked within that,
            // keeping whatever children are readable.
            std::size_t data_end = end;
            if (c.size > end - data_at) {
                c.truncated = true;
                report(pos, "chunk " + c.label() + " at offset " + std::to_string(pos) +
                                " declares " + std::to_string(c.size) + " payload bytes where " +
                                std::to_string(end - data_at) + " remain");
            } else {
                data_end = data_at + c.size;
            }
            c.data = file.subspan(data_at, data_end - data_at);
            if (c.kind == chunk_kind::folder) {
                // The top level is depth 0, so a folder met at depth 64 is not entered. It is
                // listed without children, that alone does not mark it truncated, and the walk
                // goes on after it.
                if (depth >= max_chunk_depth)
                    report(pos, "chunk " + c.label() + " at offset " + std::to_string(pos) +
                                    " is nested deeper than " + std::to_string(max_chunk_depth) +
                                    " levels");
                else
                    walk(data_at, data_end, depth + 1, c.children);
            }
            // Read before the move below, after which c should not be consulted.
            const bool stop = c.truncated;
            out.push_back(std::move(c));
            if (stop)
                return;
            // Chunks follow each other without padding. Each pass moves at least fixed_header
            // bytes, so even empty chunks cannot stall the loop.
            pos = data_end;
        }
    }
};

} // namespace

bool chunk::is(chunk_kind k, std::string_view four) const
{
    return kind == k && four.size() == 4 && std::memcmp(id.data(), four.data(), 4) == 0;
}

const chunk* chunk::child(chunk_kind k, std::string_view four) const
{
    for (const chunk& c : children)
        if (c.is(k, four))
            return &c;
    return nullptr;
}

std::string chunk::id_text() const
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char b : id) {
        // The backslash is escaped too, so an escape cannot be confused with id text: the bytes T,
        // 0, 0, A show as T\x00\x00A.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            text += static_cast<char>(b);
        } else {
            text += "\\x";
            text += hex[b >> 4];
            text += hex[b & 15];
        }
    }
    return text;
}

std::string chunk::label() const
{
    return (kind == chunk_kind::folder ? "FOLD " : "DATA ") + id_text();
}

bool has_chunk_signature(std::span<const unsigned char> file)
{
    return file.size() >= chunk_file_signature.size() &&
           std::equal(chunk_file_signature.begin(), chunk_file_signature.end(), file.begin());
}

chunk_tree read_chunk_tree(std::span<const unsigned char> file)
{
    // Comes before the size test, so 10 bytes are reported as no chunk file, and 20 bytes with the
    // right signature as a truncated header.
    if (!has_chunk_signature(file))
        throw format_error("not a chunk file: it does not start with the chunk-file signature");
    if (file.size() < 24)
        throw format_error("chunk file header is truncated: " + std::to_string(file.size()) +
                           " of 24 bytes");
    chunk_tree tree;
    tree.version = u32_at(file, 16);
    tree.second_word = u32_at(file, 20);
    if (tree.version != 1 && tree.version != 3 && tree.version != 4)
        throw format_error("chunk file version " + std::to_string(tree.version) +
                           " is not supported (versions 1, 3 and 4 are)");
    tree.header_size = 24;
    if (tree.version == 3) {
        if (file.size() < 36)
            throw format_error("chunk file header is truncated: " + std::to_string(file.size()) +
                               " of 36 bytes");
        const std::uint32_t stated = u32_at(file, 24);
        // A stated size outside the range from 36 to the file's length falls back to 36. One equal
        // to the length gives an empty tree.
        tree.header_size = stated >= 36 && stated <= file.size() ? stated : 36;
    }
    walker w{file, tree.version == 3 ? std::size_t{28} : std::size_t{20}, tree.version == 3,
             tree.problems};
    w.walk(tree.header_size, file.size(), 0, tree.chunks);
    return tree;
}

void require_whole(const chunk& c)
{
    if (c.truncated)
        throw format_error("chunk " + c.label() + " at offset " + std::to_string(c.offset) +
                           " is truncated");
}

} // namespace formats
