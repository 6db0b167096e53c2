// The tree's events and the directory the file list follows.
#include "app/directory_tree_controller.h"

#include <string>
#include <unordered_set>

#include <wx/menu.h>

#include "app/right_button_press.h"

namespace {

// How far showing an archive walks down a chain of single directories (the entry point counts
// as one).
constexpr std::size_t OpenWalkLevels = 32;

} // namespace

DirectoryTreeController::DirectoryTreeController(const BrowserParts& parts) : m_parts(parts)
{
    wxDataViewCtrl& tree = m_parts.treeView;
    tree.Bind(wxEVT_DATAVIEW_SELECTION_CHANGED,
              [this](wxDataViewEvent& event) { ShowSelectedDirectory(event.GetItem()); });
    tree.Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED,
              [this](wxDataViewEvent& event) { ToggleExpansion(event.GetItem()); });
    tree.Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU,
              [this](wxDataViewEvent& event) { ShowContextMenu(event.GetItem()); });
    // The context menu is popped up by the tree, so its command reaches the tree first.
    tree.Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExtractContextItem(); }, wxID_EXECUTE);

    m_parts.notifications.OnArchiveShown(
        [this](const std::shared_ptr<Archive>& archive, const wxString&) { ShowArchive(archive); });
    m_parts.notifications.OnShowDirectory(
        [this](const wxDataViewItem& directory) { ShowDirectory(directory); });
}

void DirectoryTreeController::ShowArchive(std::shared_ptr<Archive> archive)
{
    m_parts.treeModel.SetArchive(archive);

    // A looping hierarchy leads back to a directory already entered: stop at the last new one
    // rather than go round. Each level the tree expands costs more than the last, so the walk
    // stops after a few levels that no real archive nests beyond, and showing takes as long
    // whatever the depth.
    const void* node = nullptr;
    std::unordered_set<const void*> entered;
    while (archive && archive->files(node).count == 0 && entered.size() < OpenWalkLevels) {
        const item_range below = archive->directories(node);
        if (below.count != 1 || !entered.insert(below.first).second)
            break;
        node = below.first;
        m_parts.treeView.Expand(wxDataViewItem(const_cast<void*>(node)));
    }
    const wxDataViewItem shown(const_cast<void*>(node));
    if (shown.IsOk())
        m_parts.treeView.SetCurrentItem(shown);
    ListDirectory(shown);
}

void DirectoryTreeController::ShowDirectory(const wxDataViewItem& directory)
{
    // Selecting and scrolling expand every ancestor again, which deep in the tree costs more than
    // the way down itself: a directory shown by going there is selected already.
    if (m_parts.treeView.GetSelection() != directory) {
        m_parts.treeView.Select(directory);
        m_parts.treeView.EnsureVisible(directory);
    }
    ListDirectory(directory);
}

void DirectoryTreeController::ShowSelectedDirectory(const wxDataViewItem& item)
{
    // The toolkit selects a right-clicked row (clearing the selection first) while it handles
    // the press of the button, just before it reports the click: remember what the user had
    // selected before the first of those changes.
    if (!IsRightButtonPress())
        m_rightPressPending = false;
    else if (!m_rightPressPending) {
        m_rightPressPending = true;
        m_selectionAtRightPress = m_selectedItem;
    }
    ListDirectory(item);
}

void DirectoryTreeController::ListDirectory(const wxDataViewItem& directory)
{
    m_selectedItem = directory;
    m_parts.notifications.DirectoryShown(directory);
    m_parts.fileListModel.SetDirectory(m_parts.treeModel.GetArchive(), directory.GetID());
}

void DirectoryTreeController::ToggleExpansion(const wxDataViewItem& item)
{
    if (!item.IsOk() || !m_parts.treeModel.IsContainer(item))
        return;
    if (m_parts.treeView.IsExpanded(item))
        m_parts.treeView.Collapse(item);
    else
        m_parts.treeView.Expand(item);
}

void DirectoryTreeController::ShowContextMenu(const wxDataViewItem& item)
{
    const bool selectedByThePress = m_rightPressPending;
    m_rightPressPending = false;
    if (!item.IsOk())
        return;
    // The command refers to the item right-clicked, which need not be the selected one: undo
    // the selection that the toolkit made on the press of the button.
    if (selectedByThePress && m_selectedItem == item) {
        const wxDataViewItem before = m_selectionAtRightPress;
        if (before.IsOk())
            m_parts.treeView.Select(before);
        else
            m_parts.treeView.UnselectAll();
        ListDirectory(before);
    }
    // The marker of a damaged list has nothing in it to extract.
    if (item.GetID() == corrupt_item)
        return;
    m_contextItem = item;
    wxMenu menu;
    menu.Append(wxID_EXECUTE, "&Extract", wxEmptyString, wxITEM_NORMAL);
    m_parts.treeView.PopupMenu(&menu);
}

void DirectoryTreeController::ExtractContextItem()
{
    std::shared_ptr<Archive> archive = m_parts.treeModel.GetArchive();
    if (!archive || !m_contextItem.IsOk())
        return;
    const void* directory = m_contextItem.GetID();
    // The list follows the directory being extracted, while the tree's selection stays.
    m_parts.fileListModel.SetDirectory(archive, directory);
    if (m_showExtractDialog)
        m_showExtractDialog(std::move(archive), directory,
                            m_parts.fileListModel.GetDirectoryPath(), true);
}
