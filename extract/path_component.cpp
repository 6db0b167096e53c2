// The name check that keeps every written file inside the destination, and the safe names
// that proposals are made of.
#include "extract/path_component.h"

#include <algorithm>

#include "archive/name_text.h"

namespace {

// The most bytes one name may take on disk (in its UTF-8 form).
constexpr std::size_t name_limit = 255;

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool is_ascii_letter_of(wchar_t c, wchar_t upper)
{
    return c == upper || c == upper + (L'a' - L'A');
}

// Windows opens the device instead of a file for these, whatever the directory and extension:
// the part before the first dot, less trailing spaces, compared ignoring ASCII case.
bool is_device_name(std::wstring_view name)
{
    std::wstring_view stem = name.substr(0, std::min(name.find(L'.'), name.size()));
    while (!stem.empty() && stem.back() == L' ')
        stem.remove_suffix(1);
    const auto spells = [&](std::wstring_view upper) {
        return std::equal(upper.begin(), upper.end(), stem.begin(),
                          [](wchar_t u, wchar_t c) { return is_ascii_letter_of(c, u); });
    };
    if (stem.size() == 3)
        return spells(L"CON") || spells(L"PRN") || spells(L"AUX") || spells(L"NUL");
    if (stem.size() != 4 || !(spells(L"COM") || spells(L"LPT")))
        return false;
    // The superscript digits count as digits here too.
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
           digit == L'\u00B3';
}

bool is_windows_forbidden(wchar_t c)
{
    // wchar_t is unsigned on Windows and signed elsewhere; names never hold negative values.
    return static_cast<unsigned long>(c) < 32 ||
           std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos;
}

std::wstring made_safe_for_windows(std::wstring safe)
{
    std::replace_if(safe.begin(), safe.end(), is_windows_forbidden, L'_');
    for (auto c = safe.rbegin(); c != safe.rend() && (*c == L'.' || *c == L' '); ++c)
        *c = L'_';
    if (is_device_name(safe))
        safe.insert(safe.begin(), L'_');
    return safe;
}

} // namespace

bool is_single_path_component(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return name.find_first_of(std::wstring_view(L"/\\\0", 3)) == std::wstring_view::npos;
}

std::wstring safe_path_component(std::wstring_view name, name_rules rules)
{
    std::wstring safe(name);
    if (!is_single_path_component(name)) {
        std::replace_if(
            safe.begin(), safe.end(), [](wchar_t c) { return is_separator(c) || c == L'\0'; },
            L'_');
        if (safe.empty() || safe == L"." || safe == L"..")
            safe.assign(std::max<std::size_t>(safe.size(), 1), L'_');
    }
    return rules == name_rules::windows ? made_safe_for_windows(std::move(safe)) : safe;
}

std::wstring name_key(std::wstring_view name, name_rules rules)
{
    std::wstring key(name);
    if (rules == name_rules::windows)
        std::transform(key.begin(), key.end(), key.begin(), lower_case);
    return key;
}

std::wstring numbered_name(const std::wstring& name, std::size_t n)
{
    std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        dot = name.size();
    std::wstring stem = name.substr(0, dot);
    std::wstring tail = L" (" + std::to_wstring(n) + L")" + name.substr(dot);
    // A name near the limit makes room by shortening its stem, whole characters at a time; an
    // extension too long to keep goes the same way as the rest of the name.
    if (native_path_text(tail).size() >= name_limit) {
        stem = name;
        tail = L" (" + std::to_wstring(n) + L")";
    }
    std::size_t size = native_path_text(stem).size() + native_path_text(tail).size();
    while (size > name_limit && !stem.empty()) {
        size -= std::min(size, native_path_text(std::wstring_view(&stem.back(), 1)).size());
        stem.pop_back();
    }
    while (native_path_text(stem + tail).size() > name_limit && !stem.empty())
        stem.pop_back();
    return stem + tail;
}

std::wstring names_on_disk::unique(std::wstring_view name)
{
    std::wstring safe = safe_path_component(name, rules_);
    std::wstring key = name_key(safe, rules_);
    if (taken_.insert(key).second)
        return safe;
    // Numbers below the one remembered for this key are taken already: counting on from there
    // keeps many names that meet from costing the square of their number.
    std::size_t& next = next_.try_emplace(std::move(key), 2).first->second;
    for (;; ++next) {
        std::wstring numbered = numbered_name(safe, next);
        if (taken_.insert(name_key(numbered, rules_)).second) {
            ++next;
            return numbered;
        }
    }
}

std::wstring names_on_disk::in_directory(std::wstring_view name)
{
    if (rules_ != name_rules::windows)
        return safe_path_component(name, rules_);
    std::wstring archive_name(name);
    if (const auto given = given_.find(archive_name); given != given_.end())
        return given->second;
    std::wstring placed = unique(name);
    given_.emplace(std::move(archive_name), placed);
    return placed;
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
