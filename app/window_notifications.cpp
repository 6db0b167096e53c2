// Handing each announcement and request of the window's parts to those that listen.
#include "app/window_notifications.h"

namespace {

// Runs the handlers synchronously in the order they were added and returns after the last; an
// exception from one leaves the later ones uncalled. Arguments reach each handler as const
// references, so none can move them away from the next.
template <typename Handlers, typename... Args>
void Call(const Handlers& handlers, const Args&... args)
{
    // A handler must not register another on the same list while this loop runs: push_back may
    // reallocate the vector being walked.
    for (const auto& handler : handlers)
        handler(args...);
}

} // namespace

// Nothing removes a handler again, so whatever it captures has to stay valid for as long as
// announcements are made.
void WindowNotifications::OnArchiveShown(ArchiveShownHandler handler)
{
    m_archiveShown.push_back(std::move(handler));
}

void WindowNotifications::OnDirectoryShown(DirectoryHandler handler)
{
    m_directoryShown.push_back(std::move(handler));
}

// Takes the same handler type as OnDirectoryShown but keeps a separate list; mixing them up would
// still compile.
void WindowNotifications::OnShowDirectory(DirectoryHandler handler)
{
    m_showDirectory.push_back(std::move(handler));
}

void WindowNotifications::OnSelectionChanged(Handler handler)
{
    m_selectionChanged.push_back(std::move(handler));
}

void WindowNotifications::OnShowFile(FileHandler handler)
{
    m_showFile.push_back(std::move(handler));
}

void WindowNotifications::OnArchiveRead(Handler handler)
{
    m_archiveRead.push_back(std::move(handler));
}

void WindowNotifications::ArchiveShown(const std::shared_ptr<Archive>& archive,
                                       const wxString& path) const
{
    Call(m_archiveShown, archive, path);
}

void WindowNotifications::DirectoryShown(const wxDataViewItem& directory) const
{
    Call(m_directoryShown, directory);
}

void WindowNotifications::SelectionChanged() const
{
    Call(m_selectionChanged);
}

void WindowNotifications::ArchiveRead() const
{
    Call(m_archiveRead);
}

// With no handler registered the request does nothing, and the caller gets no sign of it.
void WindowNotifications::ShowDirectory(const wxDataViewItem& directory) const
{
    Call(m_showDirectory, directory);
}

void WindowNotifications::ShowFile(const std::shared_ptr<Archive>& archive, const void* file,
                                   const std::string& path, const wxString& source) const
{
    Call(m_showFile, archive, file, path, source);
}
