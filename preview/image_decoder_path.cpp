// The decoder program's path, looked for once and kept.
#include "preview/image_decoder_path.h"

#include <mutex>

#include "preview/image_decoder_search.h"

namespace preview {

namespace {

// Keeps one decoder path for the whole process behind a mutex: the first request fills it by
// searching, unless a path was set before. While it is empty, each further request searches again.
std::mutex path_mutex;
std::string chosen_path;

} // namespace

std::string image_decoder_path()
{
    std::lock_guard lock(path_mutex);
    if (chosen_path.empty())
        chosen_path = find_image_decoder();
    return chosen_path;
}

void set_image_decoder_path(std::string path)
{
    std::lock_guard lock(path_mutex);
    chosen_path = std::move(path);
}

std::string expected_image_decoder_path()
{
    const std::string path = image_decoder_path();
    return path.empty() ? expected_image_decoder() : path;
}

} // namespace preview
