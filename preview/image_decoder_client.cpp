// The exchange with the decoder process, the same on every platform: the image out, a status and
// the pixels back, each size checked before anything is allocated for it.
#include "preview/image_decoder_client.h"

#include <algorithm>
#include <vector>

#include "preview/image_decode_protocol.h"
#include "preview/image_decoder_client_process.h"
#include "preview/image_header.h"

namespace preview {

namespace {

// On false `value` keeps what the caller put there, since it is assigned only after all four bytes
// have arrived.
bool receive_u32(decoder_process& child, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!child.receive(bytes, 4))
        return false;
    value = *read_le(bytes, 0, 4);
    return true;
}

// Reads the answer after the status `decoded`: a size within the limits and its pixels.
bool receive_pixels(decoder_process& child, rgba_image& image)
{
    std::uint32_t width = 0, height = 0;
    if (!receive_u32(child, width) || !receive_u32(child, height))
        return false;
    // The product is taken in 64 bits because a 32-bit one can wrap: 65536 by 65536 would come out
    // as 0 and pass. Zero sides are refused too.
    if (width == 0 || height == 0 || width > max_image_side || height > max_image_side ||
        std::uint64_t{width} * height > max_image_pixels)
        return false;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    // A short answer leaves the size set and the pixels partly filled, so the caller must drop
    // `image` on false.
    return child.receive(image.pixels.data(), image.pixels.size());
}

} // namespace

decode_result decode_in_process(const std::string& decoder, bytes_view encoded,
                                const std::string& format, std::stop_token stop,
                                const image_decoder_limits& limits)
{
    decode_result result;
    // Taken before the child is created, so starting it, sending and receiving all share one time
    // budget.
    const decoder_clock::time_point deadline = decoder_clock::now() + limits.wall_time;
    decoder_process child(decoder, format, limits, deadline, stop);
    // `result` starts as `failed`, which is what the bare early returns report. Nothing may be
    // sent to a child that is not running.
    if (!child.running())
        return result;
    std::uint32_t status = 0;
    const bool answered = child.send(encoded) && receive_u32(child, status);
    // Tested before `answered`, because a stop also makes send and receive return false and would
    // otherwise pass for a failure.
    if (stop.stop_requested()) {
        result.outcome = decode_outcome::cancelled;
        return result;
    }
    if (!answered)
        return result;
    if (status == static_cast<std::uint32_t>(decode_status::decoded)) {
        // A fresh result is returned so that no half-filled image leaves with the failure.
        if (!receive_pixels(child, result.image))
            return decode_result{stop.stop_requested() ? decode_outcome::cancelled
                                                       : decode_outcome::failed, {}};
    } else if (status != static_cast<std::uint32_t>(decode_status::damaged)) {
        return result; // too large, or a request it refused: nothing to show either way
    }
    // `damaged` comes through here as well: a status of 1 followed by one more byte, or by a
    // nonzero exit, counts as `failed`.
    if (!child.at_end() || !child.exited_cleanly())
        return decode_result{stop.stop_requested() ? decode_outcome::cancelled
                                                   : decode_outcome::failed, {}};
    result.outcome = status == static_cast<std::uint32_t>(decode_status::decoded)
                         ? decode_outcome::decoded
                         : decode_outcome::damaged;
    return result;
}

decode_result decode_texture_in_process(const std::string& decoder, bytes_view file, unsigned mip,
                                        std::stop_token stop, const image_decoder_limits& limits)
{
    std::vector<unsigned char> request(4 + file.size());
    // Lowest byte first: mip 258 is sent as 2, 1, 0, 0.
    for (unsigned i = 0; i < 4; ++i)
        request[i] = static_cast<unsigned char>(mip >> (8 * i));
    std::copy(file.begin(), file.end(), request.begin() + 4);
    return decode_in_process(decoder, request, texture_request_format, stop, limits);
}

} // namespace preview
