// Memory for inflated entries and the packed bytes they come from, taken back and handed out
// again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A run over thousands of entries would otherwise map, fault in and unmap fresh memory for
// each, and with threads running every unmap interrupts the other cores to flush their address
// translations. Blocks given back are kept for the next entry while the pool's blocks, in use
// and idle together, stay within its limit; beyond it they are freed at once, so the pool
// never holds more than max(limit, what is in use). Safe to use from any thread.
class content_buffers {
public:
    class block;

    explicit content_buffers(std::uint64_t limit);
    content_buffers(const content_buffers&) = delete;
    content_buffers& operator=(const content_buffers&) = delete;
    // Idle blocks are freed; blocks still in use free themselves when let go.
    ~content_buffers();

    // At least `size` bytes, uninitialised; an empty block when memory is short.
    block take(std::size_t size);

    // What take(size) really holds: sizes are rounded up to a power of two, so that entries of
    // similar sizes share blocks; beyond 64 MiB only to a whole MiB.
    static std::size_t capacity_for(std::size_t size);

    // The capacity of every block of the pool, in use or idle.
    std::uint64_t held_bytes() const;

    struct shared_state;

private:
    std::shared_ptr<shared_state> state_;
};

class content_buffers::block {
public:
    block() = default;
    block(block&& other) noexcept;
    block& operator=(block&& other) noexcept;
    ~block();

    unsigned char* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    friend class content_buffers;
    block(std::shared_ptr<shared_state> owner, unsigned char* data, std::size_t capacity)
        : owner_(std::move(owner)), data_(data), capacity_(capacity)
    {
    }
    void give_back();

    std::shared_ptr<shared_state> owner_;
    unsigned char* data_ = nullptr;
    std::size_t capacity_ = 0;
};
