// Half-open run of elements [begin, end), the unit in which bytes and records are handed out.
#pragma once

#include <cstddef>

template <class T>
struct range {
    T begin{};
    T end{};

    std::size_t length() const { return static_cast<std::size_t>(end - begin); }
    bool empty() const { return begin == end; }
};
