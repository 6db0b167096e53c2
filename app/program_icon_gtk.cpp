// Setting the default window icon through GTK, which also reaches GTK's own dialogs.
#include "app/program_icon.h"

#include <gtk/gtk.h>

#include <wx/bitmap.h>

// Sets the default window icon from the theme or from PNG files, and keeps one image of it as a
// logo. InstallProgramIcon passes that image to KeepLogo, which fills the shared `logo` that
// ProgramLogo returns.
const char* const program_icon_name = "org.brannox.Tarnwick";

namespace {

constexpr int logo_size = 128;
wxIcon logo;

// Uses up one reference to `image`, so callers must pass one they own. Null, as from a failed
// theme load, leaves the logo unchanged.
void KeepLogo(GdkPixbuf* image)
{
    if (image == nullptr)
        return;
    // The bitmap takes the image over.
    logo.CopyFromBitmap(wxBitmap(image));
}

} // namespace

wxIcon ProgramLogo() { return logo; }

IconSource InstallProgramIcon(const wxString& fallbackDirectory)
{
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (gtk_icon_theme_has_icon(theme, program_icon_name)) {
        gtk_window_set_default_icon_name(program_icon_name);
        KeepLogo(gtk_icon_theme_load_icon(theme, program_icon_name, logo_size,
                                          GTK_ICON_LOOKUP_FORCE_SIZE, nullptr));
        return IconSource::theme;
    }
    GList* icons = nullptr;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const wxString path = wxString::Format("%s/tarnwick-%d.png", fallbackDirectory, size);
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.fn_str(), nullptr))
            icons = g_list_append(icons, icon);
    }
    if (icons == nullptr)
        return IconSource::none;
    gtk_window_set_default_icon_list(icons);
    for (GList* icon = icons; icon != nullptr; icon = icon->next) {
        // The extra reference is for KeepLogo to use up; the list's own is released below. Without
        // a PNG 128 wide the windows still get icons, but the logo stays empty.
        if (gdk_pixbuf_get_width(GDK_PIXBUF(icon->data)) == logo_size)
            KeepLogo(GDK_PIXBUF(g_object_ref(icon->data)));
    }
    g_list_free_full(icons, g_object_unref);
    return IconSource::files;
}
