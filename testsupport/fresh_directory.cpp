// mkdtemp's job done with the standard library: create_directory refuses a name that exists.
#include "testsupport/fresh_directory.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace sga_test {

std::string make_fresh_directory(const std::string& base, const std::string& prefix)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            (std::filesystem::path(base) / (prefix + std::to_string(random()))).string();
        std::error_code failed;
        if (std::filesystem::create_directory(candidate, failed))
            return candidate;
    }
    throw std::runtime_error("could not make a scratch directory in " + base);
}

} // namespace sga_test
