// Finding tarnwick-decode.exe beside this program, once; an installed tree keeps them together.
#include "preview/image_decoder_path.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "io/windows_path.h"
#include "preview/image_decode_protocol.h"

namespace preview {

namespace {

std::mutex path_mutex;
std::string chosen_path;

// The full path of this program, however long.
std::wstring own_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

std::string find_decoder()
{
    const std::wstring self = own_path();
    const std::size_t slash = self.find_last_of(L"\\/");
    // Never a bare name, which the current directory or PATH could answer.
    if (slash == std::wstring::npos)
        return std::string();
    const std::string candidate = utf8_from_wide(self.substr(0, slash + 1)) +
                                  image_decoder_program + ".exe";
    const DWORD attributes = GetFileAttributesW(windows_path(candidate).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::string();
    return candidate;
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
