// The program's remembered state: one wxFileConfig file in the XDG config directory.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

class wxFileConfig;

// Every key of the file is held in memory from construction on and written back whole by
// Save(), so keys this version does not know survive. Keys are "Group/Name". Reads take a
// fallback and limits: a missing, unparseable or out-of-range value gives the fallback.
class Settings {
public:
    // Reads `path`. A missing, unreadable or damaged file gives empty settings (lines that
    // cannot be read are skipped), never an error. Without a path, nothing is read or saved.
    explicit Settings(const wxString& path = wxString());
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // $XDG_CONFIG_HOME/tarnwick/tarnwick.conf, ~/.config standing in for an unset variable.
    // Switches the framework's standard paths to the XDG layout.
    static wxString DefaultPath();

    int ReadInt(const wxString& key, int fallback, int min, int max) const;
    bool ReadBool(const wxString& key, bool fallback) const;
    wxString ReadString(const wxString& key, const wxString& fallback = wxString()) const;
    // Comma-separated integers, each within [min, max]; empty unless there are exactly `count`.
    std::vector<int> ReadIntList(const wxString& key, size_t count, int min, int max) const;

    void Write(const wxString& key, int value);
    void Write(const wxString& key, bool value);
    void Write(const wxString& key, const wxString& value);
    void Write(const wxString& key, const std::vector<int>& values);

    // Replaces the file whole, and only once the new text is complete; false when that failed,
    // in which case the old file stays. Makes the directory when it is missing. Without a path
    // there is nothing to do.
    bool Save() const;

    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
    std::unique_ptr<wxFileConfig> m_config;
};
