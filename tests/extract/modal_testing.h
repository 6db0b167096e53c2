// Answering modal prompts and choosers in tests, and driving a dialog from inside its modal loop.
#pragma once

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace extract_test {

// What an expectation returns to let the dialog it matched run its real modal loop.
inline constexpr int show_for_real = wxID_NONE - 1000;

// Reports to GoogleTest at the wxTEST_DIALOG that failed, and never lets an unexpected dialog
// block the test by showing it.
class GTestModalHook : public wxTestingModalHook {
public:
    GTestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func), m_file(file), m_line(line)
    {
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        const int result = wxTestingModalHook::Enter(dialog);
        if (result == show_for_real)
            return wxID_NONE;
        return result == wxID_NONE ? wxID_CANCEL : result;
    }
    void ReportFailure(const wxString& message) override
    {
        if (m_file)
            ADD_FAILURE_AT(m_file, m_line) << message;
        else
            ADD_FAILURE() << message;
    }

private:
    const char* m_file;
    int m_line;
};

// A message box with exactly this text, caption and icon, answered with `answer` (wxOK...).
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(wxString message, wxString caption, long icon, int answer = wxOK);

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    wxString m_message, m_caption;
    long m_icon;
    int m_answer;
};

// The extract dialog's question before it creates `path`, and its closing message for `name`.
ExpectMessage ExpectCreatePrompt(const wxString& path, const wxString& caption, int answer);
ExpectMessage ExpectExtracted(const wxString& name, const wxString& caption);

// The save chooser, cancelled after its settings are noted for the test.
struct FileChooserSeen {
    wxString message, directory, filename, wildcard;
    long style = 0;
};
class ExpectFileChooser : public wxExpectModalBase<wxFileDialog, ExpectFileChooser> {
public:
    ExpectFileChooser(FileChooserSeen& seen, int answer);

protected:
    int OnInvoked(wxFileDialog* dialog) const override;

private:
    FileChooserSeen* m_seen;
    int m_answer;
};

// The directory chooser, cancelled after its prompt is noted for the test.
class ExpectDirChooser : public wxExpectModalBase<wxDirDialog, ExpectDirChooser> {
public:
    ExpectDirChooser(wxString& message, int answer);

protected:
    int OnInvoked(wxDirDialog* dialog) const override;

private:
    wxString* m_message;
    int m_answer;
};

// Calls `during` inside the dialog's modal loop once it runs; a loop that `during` left running
// is then ended with wxID_ABORT, so a test fails instead of hanging.
void CallInModalLoop(wxDialog& dialog, std::function<void()> during);

// Runs `during` inside the dialog's modal loop and returns ShowModal's result.
int RunModal(wxDialog& dialog, std::function<void()> during);

// A dialog of type T that some code under test shows: it runs for real, with `during` called
// inside its modal loop as CallInModalLoop does. For dialogs that the test cannot show itself.
template <class T>
class ExpectShownFor : public wxExpectModalBase<T, ExpectShownFor<T>> {
public:
    explicit ExpectShownFor(std::function<void(T&)> during) : m_during(std::move(during)) {}

protected:
    int OnInvoked(T* dialog) const override
    {
        CallInModalLoop(*dialog, [dialog, during = m_during] { during(*dialog); });
        return show_for_real;
    }

private:
    std::function<void(T&)> m_during;
};

// What a click on the button does, without the pointer.
void Click(wxWindow* button);
// What the Escape key does in the dialog.
void PressEscape(wxDialog& dialog);

} // namespace extract_test

// Readable wxString values in failure messages.
inline void PrintTo(const wxString& text, std::ostream* os) { *os << '"' << text.utf8_str() << '"'; }

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS extract_test::GTestModalHook
