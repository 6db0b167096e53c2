// Finding tarnwick-decode from /proc/self/exe.
#include "preview/image_decoder_search.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "preview/image_decode_protocol.h"

namespace preview {

std::string find_image_decoder()
{
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        return std::string(); // never a bare name, which the current directory could answer
    const std::filesystem::path here = self.parent_path();
    const std::filesystem::path candidates[] = {
        here / image_decoder_program,
        here.parent_path() / "libexec" / "tarnwick" / image_decoder_program,
    };
    for (const auto& candidate : candidates)
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return std::string();
}

} // namespace preview
