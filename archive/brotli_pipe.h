// Brotli (RFC 7932) decoding of a raw stream, no header before it, with libbrotli's streaming
// decoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/content_decoder.h"

struct BrotliDecoderStateStruct;

class brotli_pipe final : public content_pipe {
public:
    explicit brotli_pipe(std::uint64_t size);
    brotli_pipe(const brotli_pipe&) = delete;
    brotli_pipe& operator=(const brotli_pipe&) = delete;
    ~brotli_pipe() override;

    void give(const unsigned char* in, std::size_t in_length) override;
    std::size_t take(unsigned char* out, std::size_t out_length) override;

    bool wants_input() const override { return !finished_ && in_left_ == 0 && !output_pending_; }
    bool complete() const override { return made_ == size_; }
    bool failed() const override { return finished_ && !complete(); }

    // The decoder reached the end of the stream (as opposed to stopping at `size`).
    bool stream_ended() const { return stream_ended_; }
    // Input handed over and not consumed.
    std::size_t input_left() const { return in_left_; }

private:
    BrotliDecoderStateStruct* state_;
    std::uint64_t size_;
    std::uint64_t made_ = 0;
    const unsigned char* next_in_ = nullptr;
    std::size_t in_left_ = 0;
    bool output_pending_ = false; // the decoder has more to give than there was room for
    bool finished_ = false;
    bool stream_ended_ = false;
};
