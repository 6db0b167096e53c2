// The data-view model of the directory tree: entry points at the top, their directories below.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dataview.h>

#include "archive/archive.h"

// Answers every question from the archive when it is asked; item ids are the archive's handles.
// The archive has no parent operation, so parents are recorded as the control lists children.
// In a damaged archive whose hierarchy loops, a directory listed below itself (by the parents
// recorded so far) is left out there, so the tree stays finite.
class ArchiveDirectoryTreeModel : public wxDataViewModel {
public:
    ArchiveDirectoryTreeModel() = default;

    unsigned int GetColumnCount() const override;
    wxString GetColumnType(unsigned int col) const override;
    void GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int col) const override;
    bool SetValue(const wxVariant& variant, const wxDataViewItem& item, unsigned int col) override;
    wxDataViewItem GetParent(const wxDataViewItem& item) const override;
    bool IsContainer(const wxDataViewItem& item) const override;
    unsigned int GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override;

    // Drops everything known about the previous archive and tells the views to start over.
    void SetArchive(std::shared_ptr<Archive> archive);
    std::shared_ptr<Archive> GetArchive() const { return m_archive; }

    // Records the parents along `chain` (an entry point and directories below it, each listed
    // under the one before) as listing each of them would, so that the control can walk up
    // from the last one before it has shown the way there. Returns each one's position among
    // its parent's listed children; shorter than `chain` where the chain leaves the tree.
    std::vector<unsigned int> RecordChain(const std::vector<const void*>& chain);

protected:
    ~ArchiveDirectoryTreeModel() override;

private:
    bool IsAncestorOrSelf(const void* candidate, const void* item) const;

    std::shared_ptr<Archive> m_archive;
    mutable std::unordered_map<const void*, const void*> m_parents;
};
