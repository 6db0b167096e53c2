// The name check that keeps every written file inside the destination, and the safe names
// that proposals are made of.
#include "extract/path_component.h"

#include <algorithm>

namespace {

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

} // namespace

bool is_single_path_component(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return name.find_first_of(std::wstring_view(L"/\\\0", 3)) == std::wstring_view::npos;
}

std::wstring safe_path_component(std::wstring_view name)
{
    if (is_single_path_component(name))
        return std::wstring(name);
    std::wstring safe(name);
    std::replace_if(
        safe.begin(), safe.end(), [](wchar_t c) { return is_separator(c) || c == L'\0'; }, L'_');
    if (safe.empty() || safe == L"." || safe == L"..")
        safe.assign(std::max<std::size_t>(safe.size(), 1), L'_');
    return safe;
}

std::wstring safe_relative_path(std::wstring_view archive_path)
{
    std::wstring path;
    std::size_t start = 0;
    while (start <= archive_path.size()) {
        std::size_t end = start;
        while (end < archive_path.size() && !is_separator(archive_path[end]))
            ++end;
        if (end > start) {
            if (!path.empty())
                path += L'/';
            path += safe_path_component(archive_path.substr(start, end - start));
        }
        start = end + 1;
    }
    return path;
}

std::wstring proposed_destination(std::wstring_view base, std::wstring_view directory_path,
                                  std::optional<std::wstring_view> file_name)
{
    std::wstring proposal(base);
    const std::wstring relative = safe_relative_path(directory_path);
    if (!relative.empty())
        proposal += relative + L'/';
    if (file_name)
        proposal += safe_path_component(*file_name);
    return proposal;
}

bool lies_inside(std::wstring_view base, std::wstring_view path)
{
    if ((!base.empty() && base.back() != L'/') || path.substr(0, base.size()) != base)
        return false;
    std::wstring_view rest = path.substr(base.size());
    if (!rest.empty() && rest.back() == L'/')
        rest.remove_suffix(1);
    if (rest.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(rest.find(L'/', start), rest.size());
        if (!is_single_path_component(rest.substr(start, end - start)))
            return false;
        if (end == rest.size())
            return true;
        start = end + 1;
    }
}
