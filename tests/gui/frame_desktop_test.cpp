// Meeting the desktop: drops from the file manager, recent files, the Help menu, the icon.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/menu.h>

#include "app/about_info.h"
#include "app/program_icon.h"
#include "app/tarnwick_frame.h"
#include "gui_test_util.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;

namespace {

// Builds a one-file archive for the tests that need something to open. They put it on disk under
// different names and recognise it by the window's title, by the recent-files entry or by the
// archive pointer in the tree model, so its content does not matter. The menu and icon tests do
// without an archive and check the menu bar, the About data and GTK's default window icon
// directly.
ArchiveSpec small_spec()
{
    return ArchiveSpec{.version = 7,
                       .entry_points = {{.name = "ep", .root = {.files = {file("f", 1)}}}}};
}

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string and no
// error, so a caller can poll for one that does not exist yet.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using FrameDesktopTest = FrameTest;

TEST_F(FrameDesktopTest, DroppedFilesOpenTheFirstArchive)
{
    const std::string first = write_archive(small_spec(), "dropped first.sga");
    const std::string second = write_archive(small_spec(), "dropped second.sga");
    // The drop is made by calling the target directly instead of dragging with the mouse. The cast
    // gives null both for no target and for one that does not take files.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the window takes files dropped on it";

    // Of the files, the first is opened and the rest say nothing.
    wxArrayString names;
    // The missing path comes first to show that it is passed over, not taken as the one file to
    // open.
    names.Add(temp_dir() + "/no such file.sga");
    names.Add(first);
    names.Add(second);
    EXPECT_TRUE(target->OnDropFiles(10, 10, names));
    // Accepting the drop and opening the archive are separate steps, so the title is waited for.
    EXPECT_TRUE(settle_until([&] {
        return frame->GetTitle() ==
               "dropped first.sga (" + wxString(temp_dir()) + ") - Brannox's Tarnwick";
    })) << frame->GetTitle();
    ASSERT_TRUE(frame->GetTreeModel()->GetArchive());

    // Nothing that exists: refused, and the window stays as it is.
    const auto shown = frame->GetTreeModel()->GetArchive();
    wxArrayString missing;
    missing.Add(temp_dir() + "/no such file.sga");
    EXPECT_FALSE(target->OnDropFiles(10, 10, missing));
    // Leaves time for an opening that should not happen, so that the comparison below would notice
    // it.
    settle(50);
    EXPECT_EQ(frame->GetTreeModel()->GetArchive(), shown);

    // A folder opens every archive below it as one, named after the folder.
    const std::string folder = temp_dir() + "/dropped folder";
    std::filesystem::create_directories(folder);
    // Overwriting matters when the folder is left from an earlier run: copy_file would otherwise
    // throw on the existing file.
    std::filesystem::copy_file(first, folder + "/one.sga",
                               std::filesystem::copy_options::overwrite_existing);
    wxArrayString folders;
    folders.Add(folder);
    EXPECT_TRUE(target->OnDropFiles(10, 10, folders));
    EXPECT_TRUE(settle_until([&] {
        return frame->GetTitle() == "dropped folder (" + wxString(temp_dir()) +
                                        ") - Brannox's Tarnwick";
    })) << frame->GetTitle();
    // The test still holds the earlier archive, so a new one cannot reuse its address and pass for
    // the same.
    EXPECT_NE(frame->GetTreeModel()->GetArchive(), shown);

    // A file that is no archive gets the same answer as from the open dialog.
    const std::string text = temp_dir() + "/notes.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the drop.
    std::ofstream(text) << "not an archive";
    const auto before = frame->GetTreeModel()->GetArchive();
    wxArrayString other;
    other.Add(text);
    EXPECT_TRUE(target->OnDropFiles(10, 10, other));
    MessageBoxSeen seen;
    // The drop has already returned; the message box comes up only while events are processed, so
    // the settling is what the dialog hook wraps.
    wxTEST_DIALOG(settle(50), ExpectMessageBox(seen));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Error opening SGA");
    EXPECT_EQ(seen.message, "File is not an SGA archive");
    EXPECT_EQ(frame->GetTreeModel()->GetArchive(), before);
}

TEST_F(FrameDesktopTest, OpenedArchivesJoinTheDesktopsRecentFiles)
{
    const std::string path = write_archive(small_spec(), "recent one.sga");
    // The recent list is keyed by URI, not by path, and the space in "recent one.sga" becomes %20.
    // The caller owns the returned string, hence the copy and g_free.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    ASSERT_NE(uri, nullptr);
    const std::string expected(uri);
    g_free(uri);

    frame->OpenArchive(path);
    // The lookup hands over a reference, which is released below, or null if the URI is not
    // listed.
    GtkRecentInfo* info =
        gtk_recent_manager_lookup_item(gtk_recent_manager_get_default(), expected.c_str(), nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(gtk_recent_info_get_mime_type(info), "application/x-sga-archive");
    gtk_recent_info_unref(info);

    // Written where every other program looks, the data home of the XDG layout.
    const std::string list = data_home() + "/recently-used.xbel";
    // The file on disk can lag behind the list in memory, so it is read again until the URI turns
    // up.
    EXPECT_TRUE(settle_until([&] { return read_text(list).find(expected) != std::string::npos; }))
        << read_text(list);
}

TEST_F(FrameDesktopTest, HelpMenuComesLastWithTheAboutBox)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // With at least two menus, the last one cannot be the File menu checked first.
    ASSERT_GE(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    const size_t last = bar->GetMenuCount() - 1;
    EXPECT_EQ(bar->GetMenuLabel(last), "&Help");
    const wxMenu* help = bar->GetMenu(last);
    ASSERT_EQ(help->GetMenuItemCount(), 1u);
    EXPECT_EQ(help->FindItemByPosition(0)->GetId(), wxID_ABOUT);
    EXPECT_EQ(help->FindItemByPosition(0)->GetItemLabel(), "&About");

    const wxAboutDialogInfo info = MakeAboutInfo();
    EXPECT_EQ(info.GetName(), "Brannox's Tarnwick");
    EXPECT_EQ(info.GetVersion(), TARNWICK_VERSION);
    EXPECT_EQ(info.GetDescription(), "Looks inside SGA archives and extracts files from them.");
    EXPECT_EQ(info.GetCopyright(), "Copyright (c) 2026 The Brannox's Tarnwick developers");
    const std::string licence = read_text(TARNWICK_SOURCE_DIR "/LICENSE");
    // Guards the comparison below: if the licence could not be read, two empty texts would count
    // as equal.
    ASSERT_NE(licence.find("MIT License"), std::string::npos);
    EXPECT_EQ(info.GetLicence(), wxString::FromUTF8(licence));
}

// The order of steps matters, because the icon theme and the default window icon are shared by the
// whole process: first no icon, then the packaged files, and the theme last, since its search path
// stays extended afterwards.
TEST(ProgramIcon, ThemeIconFirstThePackagedImagesWithoutIt)
{
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), program_icon_name))
        GTEST_SKIP() << "the program is installed here: its theme icon hides the fallback";
    EXPECT_EQ(InstallProgramIcon(temp_dir() + "/no icons here"), IconSource::none);
    ASSERT_EQ(InstallProgramIcon(TARNWICK_SOURCE_DIR "/packaging/icons"), IconSource::files);
    // The caller owns the list but not the images in it, so only the list is freed.
    GList* icons = gtk_window_get_default_icon_list();
    EXPECT_EQ(g_list_length(icons), 6u);
    g_list_free(icons);
    ASSERT_TRUE(ProgramLogo().IsOk());
    EXPECT_EQ(ProgramLogo().GetWidth(), 128);
    EXPECT_EQ(MakeAboutInfo().GetIcon().GetWidth(), 128);

    // An icon the theme can find wins, by name, so that it follows the user's theme.
    const std::string themeDir = temp_dir() + "/icons";
    // The theme looks icons up by size and category below hicolor, and the file name without its
    // extension is the icon's name. That is why the copy is renamed.
    const std::string appsDir = themeDir + "/hicolor/48x48/apps";
    std::filesystem::create_directories(appsDir);
    std::filesystem::copy_file(TARNWICK_SOURCE_DIR "/packaging/icons/tarnwick-48.png",
                               appsDir + "/" + program_icon_name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), themeDir.c_str());
    // The same missing directory gave none above, so the icon can only come from the theme now.
    EXPECT_EQ(InstallProgramIcon(temp_dir() + "/no icons here"), IconSource::theme);
    EXPECT_STREQ(gtk_window_get_default_icon_name(), program_icon_name);
}

} // namespace
