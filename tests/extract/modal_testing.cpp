// Expectations for prompts and choosers, and the modal-loop drivers.
#include "modal_testing.h"

namespace extract_test {

// Expectations inspect the dialog passed to OnInvoked and return an answer for it, while RunModal
// and CallInModalLoop drive a dialog whose loop really runs, where Click and PressEscape can send
// it events. Here a button flag becomes the id a modal dialog returns: wxOK gives wxID_OK,
// wxCANCEL gives wxID_CANCEL, and other values such as wxID_YES pass unchanged.
ExpectMessage::ExpectMessage(wxString message, wxString caption, long icon, int answer)
    : m_message(std::move(message)), m_caption(std::move(caption)), m_icon(icon),
      m_answer(answer == wxOK ? wxID_OK : answer == wxCANCEL ? wxID_CANCEL : answer)
{
}

int ExpectMessage::OnInvoked(wxMessageDialog* dialog) const
{
    EXPECT_EQ(dialog->GetMessage(), m_message);
    EXPECT_EQ(dialog->GetCaption(), m_caption);
    // The mask leaves out the button flags, so only the icon is compared.
    EXPECT_EQ(dialog->GetMessageDialogStyle() & wxICON_MASK, m_icon) << m_message;
    return m_answer;
}

ExpectMessage ExpectCreatePrompt(const wxString& path, const wxString& caption, int answer)
{
    return ExpectMessage("Directory '" + path + "' doesn't exist, do you want to create it?",
                         caption, wxICON_QUESTION, answer);
}

ExpectMessage ExpectExtracted(const wxString& name, const wxString& caption)
{
    return ExpectMessage("Extracted " + name, caption, wxICON_INFORMATION);
}

// Keeps the address of `seen`, which must outlive the expectation.
ExpectFileChooser::ExpectFileChooser(FileChooserSeen& seen, int answer)
    : m_seen(&seen), m_answer(answer)
{
}

int ExpectFileChooser::OnInvoked(wxFileDialog* dialog) const
{
    m_seen->message = dialog->GetMessage();
    m_seen->directory = dialog->GetDirectory();
    m_seen->filename = dialog->GetFilename();
    m_seen->wildcard = dialog->GetWildcard();
    m_seen->style = dialog->GetWindowStyle();
    return m_answer;
}

ExpectDirChooser::ExpectDirChooser(wxString& message, int answer)
    : m_message(&message), m_answer(answer)
{
}

int ExpectDirChooser::OnInvoked(wxDirDialog* dialog) const
{
    *m_message = dialog->GetMessage();
    return m_answer;
}

void CallInModalLoop(wxDialog& dialog, std::function<void()> during)
{
    // Queued, not called: it runs when the loop handles pending events, so `dialog` must still
    // exist then.
    dialog.CallAfter([&dialog, during = std::move(during)] {
        during();
        // `during` may have closed the dialog already, and EndModal is only valid while it is
        // modal.
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
}

int RunModal(wxDialog& dialog, std::function<void()> during)
{
    // Queued first, since ShowModal blocks until the loop ends.
    CallInModalLoop(dialog, std::move(during));
    return dialog.ShowModal();
}

void Click(wxWindow* button)
{
    // A null button fails the test but returns only from Click; the caller carries on.
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void PressEscape(wxDialog& dialog)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(event);
}

} // namespace extract_test
