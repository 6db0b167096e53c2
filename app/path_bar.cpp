// The path bar, rebuilt whenever the list shows another directory.
#include "app/path_bar.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "archive/name_text.h"

namespace {

// How many components are shown at most: the ones nearest the list, the deepest last.
constexpr std::size_t shown_components = 24;

} // namespace

PathBar::PathBar(const BrowserParts& parts, wxWindow& parent) : m_parts(parts)
{
    m_panel = new wxPanel(&parent, wxID_ANY);
    m_panel->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    m_parts.notifications.OnDirectoryShown(
        [this](const wxDataViewItem& directory) { Show(directory); });
}

void PathBar::Show(const wxDataViewItem& directory)
{
    m_panel->Freeze();
    m_panel->GetSizer()->Clear(true);
    m_buttons.clear();
    const std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    std::vector<wxDataViewItem> chain;
    if (archive && directory.IsOk() && directory.GetID() != corrupt_item)
        for (wxDataViewItem at = directory; at.IsOk() && chain.size() < shown_components;
             at = m_parts.treeModel.GetParent(at))
            chain.push_back(at);
    std::reverse(chain.begin(), chain.end());
    for (const wxDataViewItem& item : chain) {
        if (!m_buttons.empty())
            m_panel->GetSizer()->Add(new wxStaticText(m_panel, wxID_ANY, "/"),
                                     wxSizerFlags().CentreVertical());
        const wxString name(name_text(archive->name(item.GetID())));
        // A button reads '&' as the mark of its mnemonic.
        wxString label = name;
        label.Replace("&", "&&");
        auto* button = new wxButton(m_panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT | wxBORDER_NONE);
        button->SetToolTip(name);
        // After the click is handled: showing the directory rebuilds the bar, button and all.
        button->Bind(wxEVT_BUTTON, [this, item](wxCommandEvent&) {
            m_panel->CallAfter([this, item] { m_parts.notifications.ShowDirectory(item); });
        });
        m_panel->GetSizer()->Add(button, wxSizerFlags().CentreVertical());
        m_buttons.push_back(button);
    }
    m_panel->Layout();
    m_panel->Thaw();
    if (m_panel->GetParent())
        m_panel->GetParent()->Layout();
}
