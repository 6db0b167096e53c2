// Dropping an archive from the file manager on the window opens it.
#include "app/tarnwick_frame.h"

#include <functional>

#include <wx/dnd.h>
#include <wx/filename.h>

namespace {

class ArchiveDropTarget : public wxFileDropTarget {
public:
    explicit ArchiveDropTarget(std::function<void(const wxString&)> open) : m_open(std::move(open))
    {
    }

    // The first file or folder of the drop is opened (a folder: every archive below it as one);
    // the others are passed over.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        for (const wxString& name : names) {
            if (wxFileName::FileExists(name) || wxFileName::DirExists(name)) {
                m_open(name);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void(const wxString&)> m_open;
};

} // namespace

void TarnwickFrame::BuildDropTarget()
{
    // Opened once the drop is over: an error box inside the drop would hold up the file manager
    // that is waiting for the drop's answer.
    SetDropTarget(new ArchiveDropTarget(
        [this](const wxString& path) { CallAfter([this, path] { OpenArchive(path); }); }));
}
