// Setting the default window icon through GTK, which also reaches GTK's own dialogs.
#include "app/program_icon.h"

#include <gtk/gtk.h>

// Gives GTK windows a default icon: the theme's if it has one of this name, otherwise the PNG
// sizes that load from the fallback directory.
const char* const program_icon_name = "org.brannox.Tarnwick";

IconSource InstallProgramIcon(const wxString& fallbackDirectory)
{
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), program_icon_name)) {
        gtk_window_set_default_icon_name(program_icon_name);
        return IconSource::theme;
    }
    GList* icons = nullptr;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const wxString path = wxString::Format("%s/tarnwick-%d.png", fallbackDirectory, size);
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.fn_str(), nullptr))
            icons = g_list_append(icons, icon);
    }
    // Sizes that fail to load are skipped, so one readable PNG is enough.
    if (icons == nullptr)
        return IconSource::none;
    gtk_window_set_default_icon_list(icons);
    // GTK holds its own references to the images by now.
    g_list_free_full(icons, g_object_unref);
    return IconSource::files;
}
