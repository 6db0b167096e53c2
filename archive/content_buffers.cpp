// A pool of blocks sorted by capacity, behind one lock: it is taken once per entry, and held
// only to pick a block.
#include "archive/content_buffers.h"
#include "archive/page_memory.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// Large blocks come straight from the system, and the pages a taker needs are put in place at
// once.
constexpr std::size_t mapped_block = 256u << 10;

unsigned char* allocate(std::size_t capacity)
{
    if (capacity < mapped_block)
        return static_cast<unsigned char*>(std::malloc(capacity));
    return allocate_pages(capacity);
}

void populate(unsigned char* data, std::size_t capacity, std::size_t size)
{
    if (capacity >= mapped_block)
        populate_pages(data, size);
}

void release(unsigned char* data, std::size_t capacity)
{
    if (capacity < mapped_block)
        std::free(data);
    else if (data)
        release_pages(data, capacity);
}

} // namespace

struct content_buffers::shared_state {
    explicit shared_state(std::uint64_t limit) : limit(limit) {}
    ~shared_state()
    {
        for (auto& [capacity, blocks] : idle)
            for (unsigned char* data : blocks)
                release(data, capacity);
    }

    // Frees idle blocks, largest first, until `wanted` more bytes fit under the limit.
    void make_room(std::uint64_t wanted)
    {
        while (held + wanted > limit && !idle.empty()) {
            auto largest = std::prev(idle.end());
            release(largest->second.back(), largest->first);
            largest->second.pop_back();
            held -= largest->first;
            if (largest->second.empty())
                idle.erase(largest);
        }
    }

    std::mutex mutex;
    const std::uint64_t limit;
    std::uint64_t held = 0; // capacity of every block out or idle
    std::map<std::size_t, std::vector<unsigned char*>> idle;
};

content_buffers::content_buffers(std::uint64_t limit)
    : state_(std::make_shared<shared_state>(limit))
{
}

content_buffers::~content_buffers()
{
    std::lock_guard lock(state_->mutex);
    state_->make_room(state_->limit + 1); // every idle block goes; blocks out hold the state
}

std::size_t content_buffers::capacity_for(std::size_t size)
{
    constexpr std::size_t smallest = 4096;
    // Beyond this, entries are too rare to share blocks, and doubling could ask for more memory
    // than the machine has.
    constexpr std::size_t largest_rounded = 64u << 20;
    constexpr std::size_t large_step = 1u << 20;
    if (size <= smallest)
        return smallest;
    if (size <= largest_rounded)
        return std::bit_ceil(size);
    const std::size_t stepped = (size + large_step - 1) / large_step * large_step;
    return stepped < size ? size : stepped; // no rounding past the largest size_t
}

std::uint64_t content_buffers::held_bytes() const
{
    std::lock_guard lock(state_->mutex);
    return state_->held;
}

content_buffers::block content_buffers::take(std::size_t size)
{
    const std::size_t capacity = capacity_for(size);
    unsigned char* reused = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->idle.find(capacity);
        if (found != state_->idle.end()) {
            reused = found->second.back();
            found->second.pop_back();
            if (found->second.empty())
                state_->idle.erase(found);
        } else {
            state_->make_room(capacity);
            state_->held += capacity;
        }
    }
    // Faulting pages in is a system call that takes as long as inflating a small entry: never
    // under the lock that every worker takes for every entry.
    if (reused) {
        populate(reused, capacity, size);
        return block(state_, reused, capacity);
    }
    unsigned char* data = allocate(capacity);
    if (!data) {
        std::lock_guard lock(state_->mutex);
        state_->held -= capacity;
        return {};
    }
    populate(data, capacity, size);
    return block(state_, data, capacity);
}

content_buffers::block::block(block&& other) noexcept
    : owner_(std::move(other.owner_)), data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

content_buffers::block& content_buffers::block::operator=(block&& other) noexcept
{
    if (this != &other) {
        give_back();
        owner_ = std::move(other.owner_);
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

content_buffers::block::~block() { give_back(); }

void content_buffers::block::give_back()
{
    if (!data_)
        return;
    {
        std::lock_guard lock(owner_->mutex);
        bool kept = false;
        if (owner_->held <= owner_->limit) {
            try {
                owner_->idle[capacity_].push_back(data_);
                kept = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (kept)
            data_ = nullptr;
        else
            owner_->held -= capacity_;
    }
    if (data_) // not kept
        release(data_, capacity_);
    data_ = nullptr;
    owner_.reset();
}
