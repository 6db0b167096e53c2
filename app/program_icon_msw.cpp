// The program's icon on Windows: the icon group in the executable's resources (tarnwick.rc),
// which Explorer shows for the file too, set on every top-level window as it is created.
#include "app/program_icon.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/iconbndl.h>
#include <wx/toplevel.h>

const char* const program_icon_name = "tarnwick";

namespace {

constexpr int logo_size = 128;
wxIconBundle icons;

// wxMSW has no default icon for new windows: each top-level window without icons of its own
// gets the program's as the system creates it.
class IconOnNewWindows final : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CREATE) {
            auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow);
            if (window != nullptr && window->GetIcons().IsEmpty())
                window->SetIcons(icons);
        }
        return Event_Skip;
    }
};

} // namespace

wxIcon ProgramLogo()
{
    if (icons.IsEmpty())
        return wxIcon();
    return icons.GetIcon(wxSize(logo_size, logo_size), wxIconBundle::FALLBACK_NEAREST_LARGER);
}

IconSource InstallProgramIcon(const wxString&)
{
    icons = wxIconBundle(program_icon_name, nullptr);
    if (icons.IsEmpty())
        return IconSource::none;
    static IconOnNewWindows filter;
    static const bool added = [] {
        wxEvtHandler::AddFilter(&filter);
        return true;
    }();
    (void)added;
    return IconSource::resource;
}
