// zlib with the output bounded by the declared size: one byte of room more than declared tells
// a stream that inflates past it from one that ends exactly there.
#include "formats/zlib_piece.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

#include "formats/format_error.h"

namespace formats {

void inflate_exactly(std::span<const unsigned char> stream, std::size_t size,
                     std::vector<unsigned char>& out, const std::string& what)
{
    // The room offered to zlib is size + 1 and must itself fit in a uInt.
    if (stream.size() > UINT_MAX || size > UINT_MAX - 1)
        throw format_error(what + " is too large to inflate");
    // An offset rather than a pointer, since the resize may move the buffer; bytes already in
    // `out` stay in front.
    const std::size_t start = out.size();
    out.resize(start + size + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw format_error(what + " could not be inflated");
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data() + start;
    z.avail_out = static_cast<uInt>(size + 1);
    int status = Z_OK;
    while (status == Z_OK)
        status = inflate(&z, Z_FINISH);
    const std::size_t produced = size + 1 - z.avail_out;
    inflateEnd(&z);
    // The spare byte goes before any check below can throw, but what was inflated up to then stays
    // in `out` after a failure.
    out.resize(start + std::min(produced, size));
    // Tested before the status, because a stream that is too long fills the room and may stop
    // without reaching its end. With 100 declared, 101 produced means too long.
    if (produced > size)
        throw format_error(what + " inflates past its declared " + std::to_string(size) +
                           " bytes");
    if (status != Z_STREAM_END) {
        // Room was left over here, so running out of input is what stopped it.
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            throw format_error(what + " is cut short: its compressed stream ends early");
        throw format_error(what + " is damaged: its compressed stream is invalid");
    }
    if (produced < size)
        throw format_error(what + " inflates to " + std::to_string(produced) +
                           " bytes where " + std::to_string(size) + " are declared");
}

} // namespace formats
