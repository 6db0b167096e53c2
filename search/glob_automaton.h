// A glob run over all of its positions at once: the text is read once, front to back, in as
// many pieces as the caller likes, in time linear in the text for a given pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// '*' is any run of characters and '?' one character (a UTF-8 lead byte with its continuation
// bytes); every other byte stands for itself. A state is words() 64-bit words: bit p is set
// while the first p pattern bytes match the text read so far. There is no backtracking, so no
// text makes a match cost more than (text length) x (pattern length / 64) steps.
class glob_automaton {
public:
    // With `restart_after_slash` the pattern may also begin just after any '/' of the text.
    glob_automaton(std::string_view pattern, bool restart_after_slash);

    std::size_t words() const { return words_; }
    void start(std::uint64_t* state) const;
    // Reads `text` into `state`. Pieces must be whole characters.
    void feed(std::uint64_t* state, std::string_view text) const;
    bool accepts(const std::uint64_t* state) const;

private:
    bool empty(const std::uint64_t* state) const;
    void step(std::uint64_t* state, std::string_view character, std::uint64_t* scratch) const;

    std::size_t length_ = 0; // of the pattern, runs of '*' counted once
    std::size_t words_ = 1;
    bool restart_ = false;
    // Per byte value, the positions whose pattern byte it is; then '?' and '*' positions.
    std::vector<std::array<std::uint64_t, 256>> literal_; // [word][byte]
    std::vector<std::uint64_t> any_, star_, start_;
};
