// The directories made for a destination that was missing, so that a run that fails or is
// stopped before writing anything into them takes them away again.
#pragma once

#include <string>
#include <vector>

class created_directories {
public:
    created_directories() = default;

    // Makes what `path` lacks (missing_directories), outermost first, and notes each one made.
    // Throws as make_directory does, after taking away again what it made.
    static created_directories make(const std::string& path);

    // Removes the directories made, deepest first, as long as each is empty; the first that is
    // not, and everything above it, stays. What a run wrote is never touched.
    void remove_empty() noexcept;

    // Forgets them: they are the user's now.
    void keep() { made_.clear(); }

    bool empty() const { return made_.empty(); }

private:
    std::vector<std::string> made_; // outermost first
};
