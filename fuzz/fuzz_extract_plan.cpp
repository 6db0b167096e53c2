// Fuzz target: the extraction walk turns archive names into output paths; none may leave the
// destination, whatever the archive holds.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/open_archive.h"
#include "extract/tree_walk.h"
#include "io/memory_file.h"

namespace {

// A relative path stays below its base when it is not absolute and none of its components
// is empty, "." or "..".
bool stays_inside(const std::string& path)
{
    if (path.empty())
        return true;
    if (path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

class checking_visitor final : public tree_visitor {
public:
    void directory(const void*, const std::string& path, const std::wstring&, const item_range&,
                   const item_range&) override
    {
        if (!path.empty() && (path.back() != '/' || !stays_inside(path.substr(0, path.size() - 1))))
            std::abort();
    }
    void file(const void*, const std::string& path, const std::wstring&) override
    {
        if (path.empty() || path.back() == '/' || !stays_inside(path))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<Archive> archive;
    try {
        archive = open_archive(make_memory_file(std::vector<unsigned char>(data, data + size)));
    } catch (const std::runtime_error&) {
        return 0;
    }
    checking_visitor visitor;
    try {
        walk_tree(*archive, nullptr, visitor);
    } catch (const std::runtime_error&) {
        // Refusing a name, a damaged list or a loop with a message is a correct answer.
    }
    return 0;
}
