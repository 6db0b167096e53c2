// Temporary directories, output removal and tree sizes for the benchmarks.
#include "scratch_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

// Creates a uniquely named directory that lives as long as its object, and empties and measures
// the output trees that runs leave behind. Removal ignores errors, while creating the directory
// and measuring a tree throw.
scratch_dir::scratch_dir()
{
    const char* base = std::getenv("TARNWICK_BENCH_DIR");
    std::string pattern = std::string(base && *base ? base : "/var/tmp") + "/tarnwick-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer;
    // `pattern` keeps the template for the error text.
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("Could not create a scratch directory from " + pattern);
    m_path = buffer.data();
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void drop_output(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
    ::sync();
}

unsigned long long tree_bytes(const std::string& path)
{
    unsigned long long total = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}
