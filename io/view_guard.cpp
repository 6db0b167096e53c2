// The guarded views' registry, which the platform's fault handler consults without locks.
#include "io/view_guard.h"

#include <cstdint>
#include <mutex>

#include "io/view_fault_handler.h"

// Each slot is published like a sequence lock: `sequence` is odd while the slot is rewritten,
// and the handler trusts what it read only when the sequence was even and unchanged around the
// reads. Slots are claimed with `taken` and live in blocks that are linked once and never freed,
// so the handler may walk them at any moment.
struct view_guard::slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> mark{nullptr};
};

namespace {

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

struct slot_block {
    static constexpr std::size_t size = 256;
    view_guard::slot slots[size];
    std::atomic<slot_block*> next{nullptr};
};

slot_block first_block;

} // namespace

guarded_view guarded_view_at(std::uintptr_t address)
{
    for (slot_block* block = &first_block; block;
         block = block->next.load(std::memory_order_acquire)) {
        for (view_guard::slot& s : block->slots) {
            const std::uint32_t before = s.sequence.load(std::memory_order_acquire);
            if (before & 1)
                continue;
            const std::uintptr_t begin = s.begin.load(std::memory_order_relaxed);
            const std::uintptr_t end = s.end.load(std::memory_order_relaxed);
            std::atomic<bool>* mark = s.mark.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (s.sequence.load(std::memory_order_relaxed) != before)
                continue; // rewritten meanwhile: a view being made or dropped is not touched
            if (mark && address >= begin && address < end)
                return {mark, begin, end};
        }
    }
    return {};
}

namespace {

view_guard::slot* claim_slot()
{
    slot_block* block = &first_block;
    for (;;) {
        for (view_guard::slot& s : block->slots) {
            bool expected = false;
            if (!s.taken.load(std::memory_order_relaxed) &&
                s.taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
                return &s;
        }
        slot_block* next = block->next.load(std::memory_order_acquire);
        if (!next) {
            auto* fresh = new slot_block;
            if (block->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel))
                next = fresh;
            else
                delete fresh; // another thread linked one first; `next` is that one
        }
        block = next;
    }
}

// Writers of one slot are serialised by `taken`; the odd sequence tells the handler to skip it.
void publish(view_guard::slot& s, std::uintptr_t begin, std::uintptr_t end,
             std::atomic<bool>* mark)
{
    const std::uint32_t sequence = s.sequence.load(std::memory_order_relaxed);
    s.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    s.begin.store(begin, std::memory_order_relaxed);
    s.end.store(end, std::memory_order_relaxed);
    s.mark.store(mark, std::memory_order_relaxed);
    s.sequence.store(sequence + 2, std::memory_order_release);
}

} // namespace


view_guard::view_guard(const void* begin, std::size_t length, std::atomic<bool>* mark)
{
    static std::once_flag installed;
    std::call_once(installed, install_view_fault_handler);
    slot_ = claim_slot();
    const auto at = reinterpret_cast<std::uintptr_t>(begin);
    publish(*slot_, at, at + length, mark);
}

view_guard& view_guard::operator=(view_guard&& other) noexcept
{
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = nullptr;
    }
    return *this;
}

void view_guard::release() noexcept
{
    if (!slot_)
        return;
    publish(*slot_, 0, 0, nullptr);
    slot_->taken.store(false, std::memory_order_release);
    slot_ = nullptr;
}
