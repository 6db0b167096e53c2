// One run of the decoder program as each platform starts, limits, feeds and ends it; the client
// speaks the protocol over it and checks what comes back.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

#include "preview/byte_cursor.h"
#include "preview/image_decoder_client.h"

namespace preview {

using decoder_clock = std::chrono::steady_clock;

class decoder_process {
public:
    // Starts `decoder FORMAT` within `limits`, its standard input and output connected to this
    // object and nothing else inherited. A path that is not absolute starts nothing.
    decoder_process(const std::string& decoder, const std::string& format,
                    const image_decoder_limits& limits, decoder_clock::time_point deadline,
                    std::stop_token stop);
    // Ends the process if it still runs and waits until it is gone.
    ~decoder_process();
    decoder_process(const decoder_process&) = delete;
    decoder_process& operator=(const decoder_process&) = delete;

    // Started, and within its limits before it could read a byte.
    bool running() const;
    // All of `bytes`, then the end of the child's input; false when the child is gone, or on
    // timeout or stop.
    bool send(bytes_view bytes);
    // Exactly `size` bytes of the answer; false on an early end, a timeout or a stop.
    bool receive(unsigned char* out, std::size_t size);
    // True when the child closed its output with nothing more to say.
    bool at_end();
    // True when it exited 0 before the deadline; false (and it is ended) otherwise, or once
    // stopped.
    bool exited_cleanly();

private:
    struct state;
    std::unique_ptr<state> m_state;
};

} // namespace preview
