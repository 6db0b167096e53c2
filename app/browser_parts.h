// The parts of the main window that its controllers share: the window itself (the parent of
// their dialogs), the two views with their models, and the notifications that connect them.
#pragma once

#include <wx/dataview.h>
#include <wx/frame.h>

#include "app/window_notifications.h"
#include "models/directory_tree_model.h"
#include "models/file_list_model.h"

struct BrowserParts {
    wxFrame& window;
    ArchiveDirectoryTreeModel& treeModel;
    ArchiveFileListModel& fileListModel;
    wxDataViewCtrl& treeView;
    wxDataViewCtrl& fileListView;
    WindowNotifications& notifications;
};
