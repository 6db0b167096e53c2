// The extract commands: the tree's context menu and activating a file in the list.
#include "app/tarnwick_frame.h"

#include <string>

#include <wx/menu.h>

#include "extract/extract_dialog.h"

void TarnwickFrame::ShowTreeContextMenu(const wxDataViewItem& item)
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
            m_treeView->Select(before);
        else
            m_treeView->UnselectAll();
        m_selectedItem = before;
        m_fileListModel->SetDirectory(m_treeModel->GetArchive(), before.GetID());
    }
    // The marker of a damaged list has nothing in it to extract.
    if (item.GetID() == corrupt_item)
        return;
    m_contextItem = item;
    wxMenu menu;
    menu.Append(wxID_EXECUTE, "&Extract", wxEmptyString, wxITEM_NORMAL);
    m_treeView->PopupMenu(&menu);
}

void TarnwickFrame::ExtractContextItem()
{
    std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (!archive || !m_contextItem.IsOk())
        return;
    const void* directory = m_contextItem.GetID();
    // The list follows the directory being extracted, while the tree's selection stays.
    m_fileListModel->SetDirectory(archive, directory);
    {
        ExtractDialog dialog(this, std::move(archive), directory,
                             m_fileListModel->GetDirectoryPath(), true);
        dialog.SetFolderOpener(m_launcher);
        dialog.ShowModal();
    }
    CheckArchiveOnDisk();
}

void TarnwickFrame::ExtractFile(const wxDataViewItem& item)
{
    std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    const void* file = m_fileListModel->GetHandle(item);
    if (!archive || file == nullptr || file == corrupt_item)
        return;
    std::string path = m_fileListModel->GetFileArchivePath(item);
    {
        ExtractDialog dialog(this, std::move(archive), file, std::move(path), false);
        dialog.SetFolderOpener(m_launcher);
        dialog.ShowModal();
    }
    CheckArchiveOnDisk();
}
