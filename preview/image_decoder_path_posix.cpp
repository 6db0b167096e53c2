// Finding tarnwick-decode from /proc/self/exe.
#include "preview/image_decoder_search.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "preview/image_decode_protocol.h"

namespace preview {

namespace {

// Beside this program first (the build tree), then the libexec directory of an installed tree.
std::vector<std::filesystem::path> candidates()
{
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return {}; // never a bare name, which the current directory could answer
    const std::filesystem::path here = self.parent_path();
    return {here / image_decoder_program,
            here.parent_path() / "libexec" / "tarnwick" / image_decoder_program};
}

} // namespace

std::string find_image_decoder()
{
    for (const auto& candidate : candidates())
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return std::string();
}

std::string expected_image_decoder()
{
    const std::vector<std::filesystem::path> places = candidates();
    if (places.empty())
        return std::string();
    // An installed program lives in a bin directory; its decoder in libexec.
    return (places[0].parent_path().filename() == "bin" ? places[1] : places[0]).string();
}

} // namespace preview
