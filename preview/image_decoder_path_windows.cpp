// Finding tarnwick-decode.exe beside this program; an installed tree keeps them together.
#include "preview/image_decoder_search.h"

#include <windows.h>

#include <string>

#include "io/windows_path.h"
#include "preview/image_decode_protocol.h"

namespace preview {

namespace {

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

} // namespace

std::string expected_image_decoder()
{
    const std::wstring self = own_path();
    const std::size_t slash = self.find_last_of(L"\\/");
    // Never a bare name, which the current directory or PATH could answer.
    if (slash == std::wstring::npos)
        return std::string();
    return utf8_from_wide(self.substr(0, slash + 1)) + image_decoder_program + ".exe";
}

std::string find_image_decoder()
{
    const std::string candidate = expected_image_decoder();
    if (candidate.empty())
        return std::string();
    const DWORD attributes = GetFileAttributesW(windows_path(candidate).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::string();
    return candidate;
}

} // namespace preview
