// Reading and writing the settings file; damage and failures fall back, never abort.
#include "app/settings.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>

#include <vector>

namespace {

// The file this program writes holds a few dozen short lines. One of many megabytes is not
// its own, and parsing it costs most of a minute and gigabytes before the window can appear:
// a file larger than this is ignored like a damaged one (and replaced when the window closes).
constexpr size_t max_settings_bytes = 1u << 20;

std::unique_ptr<wxFileConfig> EmptyConfig()
{
    return std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(), wxString(), 0);
}

std::unique_ptr<wxFileConfig> ReadConfig(const wxString& path)
{
    // A directory or a device where the file should be is no settings file.
    if (path.empty() || !wxFileName::FileExists(path))
        return EmptyConfig();
    // The parser's complaints about damaged lines would open message boxes before any window.
    wxLogNull quiet;
    wxFile file;
    if (!file.Open(path))
        return EmptyConfig();
    // Read up to one byte past the limit, so that a file that grows meanwhile is caught too.
    std::vector<char> text(max_settings_bytes + 1);
    size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = file.Read(text.data() + length, text.size() - length);
        if (got == wxInvalidOffset)
            return EmptyConfig();
        if (got == 0)
            break;
        length += static_cast<size_t>(got);
    }
    if (length > max_settings_bytes)
        return EmptyConfig();
    wxMemoryInputStream stream(text.data(), length);
    return std::make_unique<wxFileConfig>(stream);
}

} // namespace

Settings::Settings(const wxString& path) : m_path(path), m_config(ReadConfig(path))
{
    // A folder named "$HOME" is a folder named "$HOME".
    m_config->SetExpandEnvVars(false);
}

Settings::~Settings() = default;

wxString Settings::DefaultPath()
{
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return wxFileName(wxStandardPaths::Get().GetUserConfigDir() + "/tarnwick", "tarnwick.conf")
        .GetFullPath();
}

int Settings::ReadInt(const wxString& key, int fallback, int min, int max) const
{
    wxString text;
    long value = 0;
    if (!m_config->Read(key, &text) || !text.Trim().Trim(false).ToLong(&value) || value < min ||
        value > max)
        return fallback;
    return static_cast<int>(value);
}

bool Settings::ReadBool(const wxString& key, bool fallback) const
{
    const int value = ReadInt(key, -1, 0, 1);
    return value < 0 ? fallback : value == 1;
}

wxString Settings::ReadString(const wxString& key, const wxString& fallback) const
{
    wxString text;
    return m_config->Read(key, &text) ? text : fallback;
}

std::vector<int> Settings::ReadIntList(const wxString& key, size_t count, int min, int max) const
{
    wxString text;
    if (!m_config->Read(key, &text))
        return {};
    std::vector<int> values;
    wxStringTokenizer parts(text, ",", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens()) {
        long value = 0;
        if (!parts.GetNextToken().Trim().Trim(false).ToLong(&value) || value < min || value > max)
            return {};
        values.push_back(static_cast<int>(value));
    }
    if (values.size() != count)
        return {};
    return values;
}

void Settings::Write(const wxString& key, int value) { m_config->Write(key, long{value}); }

void Settings::Write(const wxString& key, bool value) { m_config->Write(key, value ? 1L : 0L); }

void Settings::Write(const wxString& key, const wxString& value) { m_config->Write(key, value); }

void Settings::Write(const wxString& key, const std::vector<int>& values)
{
    wxString text;
    for (const int value : values) {
        if (!text.empty())
            text += ',';
        text << value;
    }
    m_config->Write(key, text);
}

bool Settings::Save() const
{
    if (m_path.empty())
        return true;
    wxLogNull quiet;
    const wxFileName file(m_path);
    // The base directory specification asks for 0700 on directories it makes.
    if (!file.DirExists() && !wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL))
        return false;
    wxTempFileOutputStream out(m_path);
    return out.IsOk() && m_config->Save(out, wxConvUTF8) && out.Commit();
}
