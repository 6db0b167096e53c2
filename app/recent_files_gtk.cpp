// Recently used files through GTK's recent manager, so that archives opened here show under
// "Recent" in file choosers and in the desktop's own lists.
#include "app/recent_files.h"

#include <gtk/gtk.h>

#include <wx/stopwatch.h>

namespace {

// Set by an addition, cleared once the manager has written its list.
bool unsaved = false;

void OnSaved(GtkRecentManager*, gpointer) { unsaved = false; }

GtkRecentManager* Manager()
{
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    static const bool connected = [manager] {
        // Runs after the manager's own handler, which is the one that writes the file.
        g_signal_connect(manager, "changed", G_CALLBACK(OnSaved), nullptr);
        return true;
    }();
    (void)connected;
    return manager;
}

} // namespace

void AddToRecentFiles(const wxString& path)
{
    gchar* uri = g_filename_to_uri(path.fn_str(), nullptr, nullptr);
    if (uri == nullptr)
        return;
    GtkRecentData data{};
    data.mime_type = const_cast<gchar*>("application/x-sga-archive");
    data.app_name = const_cast<gchar*>("tarnwick");
    data.app_exec = const_cast<gchar*>("tarnwick %u");
    if (gtk_recent_manager_add_full(Manager(), uri, &data))
        unsaved = true;
    g_free(uri);
}

void FlushRecentFiles()
{
    // The manager writes from a short timer on the main loop, which has stopped by now.
    wxStopWatch watch;
    while (unsaved && watch.Time() < 2000) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10000);
    }
}
