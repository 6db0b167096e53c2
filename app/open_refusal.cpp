// The names Windows would run when opened, judged by extension alone.
#include "app/open_refusal.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Programs and what starts them: the shell's executable types, script hosts, installers,
// shortcuts, help and control-panel files, and types that change the system when opened.
constexpr std::string_view run_extensions[] = {
    "ade",   "adp",      "app",      "application", "appref-ms", "appx",   "appxbundle",
    "bas",   "bat",      "chm",      "cmd",         "com",       "cpl",    "crt",
    "diagcab", "exe",    "fxp",      "gadget",      "grp",       "hlp",    "hpj",
    "hta",   "inf",      "ins",      "isp",         "jar",       "jnlp",   "js",
    "jse",   "ksh",      "lnk",      "mad",         "maf",       "mag",    "mam",
    "maq",   "mar",      "mas",      "mat",         "mda",       "mdb",    "mde",
    "mdt",   "mdw",      "mdz",      "msc",         "msh",       "msh1",   "msh2",
    "msi",   "msix",     "msixbundle", "msp",       "mst",       "msu",    "pif",
    "ps1",   "ps1xml",   "ps2",      "ps2xml",      "psc1",      "psc2",   "psd1",
    "psm1",  "reg",      "scf",      "scr",         "sct",       "settingcontent-ms",
    "shb",   "shs",      "url",      "vb",          "vbe",       "vbs",    "website",
    "ws",    "wsc",      "wsf",      "wsh",         "xbap",      "xll",
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows drops trailing dots and spaces when it makes or opens a file: "a.exe. " is "a.exe".
std::string_view without_trailing_dots_and_spaces(std::string_view name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    return name;
}

bool has_run_extension(std::string_view part)
{
    part = without_trailing_dots_and_spaces(part);
    const std::size_t dot = part.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(part.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
    return std::find(std::begin(run_extensions), std::end(run_extensions), extension) !=
           std::end(run_extensions);
}

} // namespace

bool windows_would_run(std::string_view name)
{
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    // "file:stream:type": the file, the stream and the whole all have their say.
    if (has_run_extension(name))
        return true;
    while (!name.empty()) {
        const std::size_t colon = name.find(':');
        if (has_run_extension(name.substr(0, colon)))
            return true;
        if (colon == std::string_view::npos)
            break;
        name.remove_prefix(colon + 1);
    }
    return false;
}
