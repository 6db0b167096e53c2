// Windows gives main its arguments in the ANSI code page, where any character outside it is
// already a '?'; the wide command line still holds them all.
#include "cli/utf8_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>

namespace {

// An unpaired surrogate, which no file name written in UTF-8 can hold, becomes U+FFFD: the name
// is then not found and says so.
std::string to_utf8(const wchar_t* wide)
{
    const int length = static_cast<int>(wcslen(wide));
    if (length == 0)
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        throw std::runtime_error("Could not read the command line");
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), bytes, nullptr, nullptr);
    return text;
}

struct local_free {
    void operator()(wchar_t** words) const { LocalFree(words); }
};

} // namespace

std::vector<std::string> utf8_arguments(int, char**)
{
    int count = 0;
    const std::unique_ptr<wchar_t*[], local_free> words(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!words)
        throw std::runtime_error("Could not read the command line");
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(to_utf8(words[i]));
    return arguments;
}
