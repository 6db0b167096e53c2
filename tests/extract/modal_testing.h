// Answering the dialog's modal prompts and choosers in tests, and driving it from inside its modal loop.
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

// Reports to GoogleTest, and never lets an unexpected dialog block the test by showing it.
class GTestModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dialog) override
    {
        const int result = wxTestingModalHook::Enter(dialog);
        return result == wxID_NONE ? wxID_CANCEL : result;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message; }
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

// Runs `during` inside the dialog's modal loop and returns ShowModal's result; a loop that
// `during` left running is ended with wxID_ABORT, so a test fails instead of hanging.
int RunModal(wxDialog& dialog, std::function<void()> during);

// What a click on the button does, without the pointer.
void Click(wxWindow* button);
// What the Escape key does in the dialog.
void PressEscape(wxDialog& dialog);

} // namespace extract_test

// Readable wxString values in failure messages.
inline void PrintTo(const wxString& text, std::ostream* os) { *os << '"' << text.utf8_str() << '"'; }

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS extract_test::GTestModalHook
