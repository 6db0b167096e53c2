// Finding tarnwick-decode from /proc/self/exe, once.
#include "preview/image_decoder_path.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "preview/image_decode_protocol.h"

namespace preview {

namespace {

std::mutex path_mutex;
std::string chosen_path;

std::string find_decoder()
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

} // namespace

std::string image_decoder_path()
{
    std::lock_guard lock(path_mutex);
    if (chosen_path.empty())
        chosen_path = find_decoder();
    return chosen_path;
}

void set_image_decoder_path(std::string path)
{
    std::lock_guard lock(path_mutex);
    chosen_path = std::move(path);
}

} // namespace preview
