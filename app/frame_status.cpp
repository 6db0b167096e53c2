// The status bar: what is selected (a directory's counts and sizes, or a file's archive path)
// and the archive's version with its stored name.
#include "app/tarnwick_frame.h"

#include <functional>

#include <wx/weakref.h>

#include "app/merged_view.h"
#include "archive/name_text.h"
#include "models/directory_summary.h"

namespace {

enum { Field_Selection, Field_Version, Field_Count };

// Hears every change of the file list's rows, whoever makes it: a new directory, a new archive,
// a new order.
class RowsChangedNotifier : public wxDataViewModelNotifier {
public:
    explicit RowsChangedNotifier(std::function<void()> changed) : m_changed(std::move(changed)) {}

    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override { return true; }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        m_changed();
        return true;
    }
    void Resort() override {}

private:
    std::function<void()> m_changed;
};

} // namespace

void TarnwickFrame::BuildStatusBar()
{
    CreateStatusBar(Field_Count);
    const int widths[Field_Count] = {-3, -2};
    SetStatusWidths(Field_Count, widths);

    // The model may outlive the window by a moment: the views hold it too.
    wxWeakRef<TarnwickFrame> self(this);
    m_fileListModel->AddNotifier(new RowsChangedNotifier([self] {
        if (self)
            self->RequestStatusUpdate();
    }));
    m_fileListView->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& event) {
        RequestStatusUpdate();
        event.Skip();
    });
}

void TarnwickFrame::RequestStatusUpdate()
{
    // After the change is complete: a sort resets the rows first and selects the file again
    // afterwards. Many requests in one go make one update.
    if (m_statusUpdatePending)
        return;
    m_statusUpdatePending = true;
    CallAfter([this] {
        m_statusUpdatePending = false;
        UpdateStatusBar();
    });
}

void TarnwickFrame::UpdateStatusBar()
{
    wxString selection;
    wxString version;
    const std::shared_ptr<Archive> archive = m_treeModel->GetArchive();
    if (archive) {
        const archive_info info = archive->info();
        version = wxString::Format("SGA version %u", unsigned{info.version});
        if (const auto merged = m_mergedView->GetArchive())
            version = wxString::Format("%zu SGA archives", merged->member_count());
        const wxString name = wxString::FromUTF8(info.name);
        if (!name.empty())
            version += ": " + name;
        const void* file = m_fileListModel->GetHandle(m_fileListView->GetSelection());
        const void* directory = m_fileListModel->GetDirectory();
        if (m_fileListModel->IsShowingResults()) {
            const int selected = m_fileListView->GetSelectedItemsCount();
            if (file != nullptr)
                selection = ShownPath(m_fileListView->GetSelection());
            else if (selected > 1)
                selection = wxString::Format("%d files selected", selected);
            else
                selection = wxString::Format("%u files found", m_fileListModel->GetCount());
        } else if (file != nullptr)
            selection = SelectedFilePath(*archive, file);
        else if (m_fileListView->GetSelectedItemsCount() > 1)
            selection = wxString::Format("%d files selected",
                                         m_fileListView->GetSelectedItemsCount());
        else if (directory != nullptr)
            selection = DirectorySummaryText(archive, directory);
    }
    SetStatusText(selection, Field_Selection);
    SetStatusText(version, Field_Version);
}

wxString TarnwickFrame::DirectorySummaryText(const std::shared_ptr<Archive>& archive,
                                            const void* directory)
{
    // Every sort announces new rows: a directory of a million files is not counted again.
    if (m_summaryArchive.lock() != archive || m_summaryDirectory != directory) {
        m_summaryText = format_directory_summary(summarize_directory(*archive, directory));
        m_summaryArchive = archive;
        m_summaryDirectory = directory;
    }
    return m_summaryText;
}

wxString TarnwickFrame::SelectedFilePath(const Archive& archive, const void* file) const
{
    // Named as tarnwick-cli takes it: the entry point, the directories, the file, joined by '/'.
    const void* directory = m_fileListModel->GetDirectory();
    const void* entryPoint = directory;
    for (wxDataViewItem up = m_treeModel->GetParent(wxDataViewItem(const_cast<void*>(directory)));
         up.IsOk(); up = m_treeModel->GetParent(up))
        entryPoint = up.GetID();
    return wxString(name_text(archive.name(entryPoint))) + "/" +
           wxString(name_text(m_fileListModel->GetDirectoryPath())) +
           wxString(name_text(archive.name(file)));
}
