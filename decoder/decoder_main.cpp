// tarnwick-decode: decodes one image for the preview, in a process of its own, so that a fault in
// a decoder ends this process and never the window. See preview/image_decode_protocol.h.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "decoder/confine.h"
#include "decoder/decode_image.h"
#include "preview/image_decode_protocol.h"
#include "preview/image_header.h"

namespace {

using preview::decode_status;

// Collects standard input until its end; false means a read error or more bytes than the preview
// allows.
bool read_all(std::vector<unsigned char>& out)
{
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Tested before the insert, so `out` never passes the limit and the subtraction cannot
        // wrap.
        if (static_cast<std::size_t>(got) > preview::max_encoded_image_bytes - out.size())
            return false;
        out.insert(out.end(), buffer, buffer + got);
    }
}

// Repeats until everything is out, since one write may take only part of the data.
bool write_all(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = write(1, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Lowest byte first whatever the machine: 258 goes out as 2, 1, 0, 0.
bool write_u32(std::uint32_t value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return write_all(bytes, 4);
}

// The exit code tells whether the answer was delivered, not whether the image was good: a damaged
// image still exits with 0.
int answer(decode_status status)
{
    return write_u32(static_cast<std::uint32_t>(status)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong call ends with code 2 and writes no status.
    if (argc != 2)
        return 2;
    image_decode::confine_decoder();

    // Declared outside the try block so that the encoded bytes are freed before the pixels are
    // sent.
    image_decode::decoded_image image;
    try {
        std::vector<unsigned char> encoded;
        if (!read_all(encoded))
            return answer(decode_status::bad_request);
        image = image_decode::decode_image(encoded, argv[1]);
    } catch (const image_decode::damaged_image&) {
        return answer(decode_status::damaged);
    } catch (const image_decode::image_too_large&) {
        return answer(decode_status::too_large);
    } catch (const std::bad_alloc&) {
        // The address-space limit: what would be decoded needs more.
        return answer(decode_status::too_large);
    } catch (const std::invalid_argument&) {
        return answer(decode_status::bad_request);
    }
    // The status goes first, then width, height and pixels; the first failed write stops the rest.
    const bool sent = write_u32(static_cast<std::uint32_t>(decode_status::decoded)) &&
                      write_u32(image.width) && write_u32(image.height) &&
                      write_all(image.pixels.data(), image.pixels.size());
    return sent ? 0 : 1;
}
