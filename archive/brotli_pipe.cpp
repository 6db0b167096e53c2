// Brotli decoding one call of the streaming decoder at a time; it keeps no more than its window.
#include "archive/brotli_pipe.h"

#include <brotli/decode.h>

#include <algorithm>
#include <new>

// Decodes a Brotli stream whose content size is known beforehand, piece by piece: give() lends
// packed bytes without copying them, and take() decodes until the output is full, the input is
// used up or the stream is finished. give() drops input not yet consumed, so drain with take()
// first.
brotli_pipe::brotli_pipe(std::uint64_t size)
    : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)), size_(size)
{
    if (!state_)
        throw std::bad_alloc();
    if (size == 0)
        finished_ = true;
}

brotli_pipe::~brotli_pipe() { BrotliDecoderDestroyInstance(state_); }

void brotli_pipe::give(const unsigned char* in, std::size_t in_length)
{
    next_in_ = in;
    in_left_ = in_length;
}

std::size_t brotli_pipe::take(unsigned char* out, std::size_t out_length)
{
    std::size_t made_here = 0;
    // The decoder may hold output after swallowing the last input byte, so pending output keeps
    // the loop going.
    while (!finished_ && (in_left_ > 0 || output_pending_) && made_here < out_length) {
        // Never beyond the declared size: with 90 of 100 bytes made and 64 asked for, room is 10.
        const std::size_t room =
            static_cast<std::size_t>(std::min<std::uint64_t>(out_length - made_here, size_ - made_));
        std::size_t avail_out = room;
        std::uint8_t* next_out = out + made_here;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state_, &in_left_, &next_in_, &avail_out, &next_out, nullptr);
        const std::size_t produced = room - avail_out;
        made_here += produced;
        made_ += produced;
        output_pending_ = result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
        stream_ended_ = result == BROTLI_DECODER_RESULT_SUCCESS;
        if (made_ == size_ || result == BROTLI_DECODER_RESULT_ERROR ||
            result == BROTLI_DECODER_RESULT_SUCCESS)
            finished_ = true; // full, damaged, or ended short
    }
    return made_here;
}
