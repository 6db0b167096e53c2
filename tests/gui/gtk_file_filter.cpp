// Asking GTK's own file chooser whether one of its filters shows a name.
#include "gtk_file_filter.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>

namespace gui_test {

// Takes the chooser's own filter at the index and lets GTK match the name, given both as file name
// and as display name. An index past the last filter gives false.
bool FilterShows(wxFileDialog& dialog, int index, const char* name)
{
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    auto* filter = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, static_cast<guint>(index)));
    bool shows = false;
    if (filter) {
        GtkFileFilterInfo info{};
        info.contains =
            static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
        info.filename = name;
        info.display_name = name;
        shows = gtk_file_filter_filter(filter, &info);
    }
    // Only the list is the caller's to free; the filters remain the chooser's.
    g_slist_free(filters);
    return shows;
}

} // namespace gui_test
