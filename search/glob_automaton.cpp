// The glob automaton: shift-and over pattern positions, one step per character.
#include "search/glob_automaton.h"

#include <cstring>
#include <string>

namespace {

// Runs a glob by keeping each live pattern position as one bit. The constructor turns the
// collapsed pattern into position masks, start seeds a state, feed advances it a character at a
// time, and accepts tests the bit just past the last position. The const methods leave the masks
// alone and keep all progress in the caller's array, so one automaton can serve many states. A
// state must come from start, or be a copy of one that did, before it is fed.
bool is_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Moves every position one pattern byte on.
void shift_one(std::uint64_t* words, std::size_t count)
{
    // The top bit is saved before the shift drops it and becomes bit 0 of the next word, so
    // position 63 moves on to 64.
    std::uint64_t carry = 0;
    for (std::size_t w = 0; w < count; ++w) {
        const std::uint64_t next = words[w] >> 63;
        words[w] = words[w] << 1 | carry;
        carry = next;
    }
}

void set_bit(std::vector<std::uint64_t>& words, std::size_t bit)
{
    words[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

} // namespace

glob_automaton::glob_automaton(std::string_view pattern, bool restart_after_slash)
    : restart_(restart_after_slash)
{
    // "**" means what "*" means; collapsed, one step of closure covers every star.
    std::string collapsed;
    for (const char c : pattern)
        if (c != '*' || collapsed.empty() || collapsed.back() != '*')
            collapsed += c;
    length_ = collapsed.size();
    // Bit length_ is the accepting one and needs room too: 63 pattern bytes fit one word, 64 take
    // two.
    words_ = length_ / 64 + 1;
    literal_.assign(words_, std::array<std::uint64_t, 256>{});
    any_.assign(words_, 0);
    star_.assign(words_, 0);
    start_.assign(words_, 0);
    for (std::size_t p = 0; p < length_; ++p) {
        const unsigned char c = static_cast<unsigned char>(collapsed[p]);
        if (c == '*')
            set_bit(star_, p);
        else if (c == '?')
            set_bit(any_, p);
        else
            literal_[p / 64][c] |= std::uint64_t{1} << (p % 64);
    }
    set_bit(start_, 0);
    // A leading star may match nothing, so the position after it is live before any text is read.
    if (length_ > 0 && collapsed[0] == '*')
        set_bit(start_, 1);
}

void glob_automaton::start(std::uint64_t* state) const
{
    std::memcpy(state, start_.data(), words_ * sizeof(std::uint64_t));
}

bool glob_automaton::accepts(const std::uint64_t* state) const
{
    return (state[length_ / 64] >> (length_ % 64) & 1) != 0;
}

bool glob_automaton::empty(const std::uint64_t* state) const
{
    for (std::size_t w = 0; w < words_; ++w)
        if (state[w] != 0)
            return false;
    return true;
}

void glob_automaton::step(std::uint64_t* state, std::string_view character,
                          std::uint64_t* scratch) const
{
    // The scratch space holds 2 * words_ words: literal moves in the first half, '?' moves in the
    // second.
    std::uint64_t* lit = scratch;
    std::uint64_t* one = scratch + words_;
    for (std::size_t w = 0; w < words_; ++w) {
        lit[w] = state[w];
        one[w] = state[w] & any_[w];
    }
    // Literals move once per byte, '?' once per character: a two-byte character shifts lit twice
    // but one only once.
    for (const char c : character) {
        for (std::size_t w = 0; w < words_; ++w)
            lit[w] &= literal_[w][static_cast<unsigned char>(c)];
        shift_one(lit, words_);
    }
    shift_one(one, words_);
    for (std::size_t w = 0; w < words_; ++w) {
        state[w] = lit[w] | one[w] | (state[w] & star_[w]);
        // A star just reached may match nothing, so the position after it goes live as well. With
        // "a*b", reading 'a' sets bits 1 and 2, and "ab" can match.
        lit[w] = state[w] & star_[w];
    }
    shift_one(lit, words_);
    for (std::size_t w = 0; w < words_; ++w)
        state[w] |= lit[w];
    if (restart_ && character.size() == 1 && character[0] == '/')
        for (std::size_t w = 0; w < words_; ++w)
            state[w] |= start_[w];
}

void glob_automaton::feed(std::uint64_t* state, std::string_view text) const
{
    std::uint64_t small[16];
    std::vector<std::uint64_t> large(words_ > 8 ? 2 * words_ : 0);
    std::uint64_t* scratch = words_ > 8 ? large.data() : small;
    std::size_t i = 0;
    while (i < text.size()) {
        // A state without bits can only revive at a '/', and only with restart_; the slash itself
        // is still read below, which sets the start bits.
        if (empty(state)) {
            if (!restart_)
                return;
            // Nothing matches until the pattern may begin again.
            const void* slash = std::memchr(text.data() + i, '/', text.size() - i);
            if (!slash)
                return;
            i = static_cast<std::size_t>(static_cast<const char*>(slash) - text.data());
        }
        std::size_t end = i + 1;
        while (end < text.size() && is_continuation(text[end]))
            ++end;
        if (words_ == 1 && end == i + 1) {
            // One word, one byte: the common case, without the loops.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const std::uint64_t s = state[0];
            // Same moves as step: a star keeps its own bit, then opens the next position.
            std::uint64_t next = (s & literal_[0][c]) << 1 | (s & any_[0]) << 1 | (s & star_[0]);
            next |= (next & star_[0]) << 1;
            if (restart_ && c == '/')
                next |= start_[0];
            state[0] = next;
        } else {
            step(state, text.substr(i, end - i), scratch);
        }
        i = end;
    }
}
