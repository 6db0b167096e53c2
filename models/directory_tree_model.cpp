// Directory tree model: names and sub-directories straight from the archive.
#include "models/directory_tree_model.h"

#include "archive/name_text.h"

ArchiveDirectoryTreeModel::~ArchiveDirectoryTreeModel()
{
    m_parents.clear();
    m_archive.reset();
}

unsigned int ArchiveDirectoryTreeModel::GetColumnCount() const
{
    return 1;
}

wxString ArchiveDirectoryTreeModel::GetColumnType(unsigned int) const
{
    return "string";
}

void ArchiveDirectoryTreeModel::GetValue(wxVariant& variant, const wxDataViewItem& item,
                                         unsigned int) const
{
    wxString text;
    if (m_archive)
        text = wxString(name_text(m_archive->name(item.GetID())));
    variant = text;
}

bool ArchiveDirectoryTreeModel::SetValue(const wxVariant&, const wxDataViewItem&, unsigned int)
{
    return false;
}

wxDataViewItem ArchiveDirectoryTreeModel::GetParent(const wxDataViewItem& item) const
{
    const auto found = m_parents.find(item.GetID());
    return found == m_parents.end() ? wxDataViewItem() : wxDataViewItem(const_cast<void*>(found->second));
}

bool ArchiveDirectoryTreeModel::IsContainer(const wxDataViewItem& item) const
{
    if (!m_archive)
        return false;
    const void* parent = item.GetID();
    const item_range r = m_archive->directories(parent);
    // Only loop edges can be left out, and a range holds at most one per ancestor, so this
    // usually decides at the first child.
    for (std::uint32_t i = 0; i < r.count; ++i) {
        if (!IsAncestorOrSelf(r.at(i), parent))
            return true;
    }
    return false;
}

unsigned int ArchiveDirectoryTreeModel::GetChildren(const wxDataViewItem& item,
                                                    wxDataViewItemArray& children) const
{
    if (!m_archive)
        return 0;
    const void* parent = item.GetID();
    const item_range r = m_archive->directories(parent);
    children.reserve(children.size() + r.count);
    unsigned int listed = 0;
    for (std::uint32_t i = 0; i < r.count; ++i) {
        const void* child = r.at(i);
        // A looping hierarchy lists a directory under itself or a descendant. Showing it there
        // would put one item in two places of the control, and recording the parent would make
        // the chain of parents, which the control walks upwards, endless.
        if (IsAncestorOrSelf(child, parent))
            continue;
        children.push_back(wxDataViewItem(const_cast<void*>(child)));
        m_parents[child] = parent;
        ++listed;
    }
    return listed;
}

void ArchiveDirectoryTreeModel::SetArchive(std::shared_ptr<Archive> archive)
{
    m_archive = std::move(archive);
    m_parents.clear();
    Cleared();
}

std::vector<unsigned int> ArchiveDirectoryTreeModel::RecordChain(const std::vector<const void*>& chain)
{
    std::vector<unsigned int> positions;
    if (!m_archive)
        return positions;
    const void* parent = nullptr;
    for (const void* item : chain) {
        // Counted as GetChildren lists them, so the position is the row the control shows.
        const item_range r = m_archive->directories(parent);
        unsigned int position = 0;
        std::uint32_t i = 0;
        for (; i < r.count; ++i) {
            const void* child = r.at(i);
            if (child == item)
                break;
            if (!IsAncestorOrSelf(child, parent))
                ++position;
        }
        if (i == r.count || IsAncestorOrSelf(item, parent))
            break;
        m_parents[item] = parent;
        positions.push_back(position);
        parent = item;
    }
    return positions;
}

bool ArchiveDirectoryTreeModel::IsAncestorOrSelf(const void* candidate, const void* item) const
{
    if (candidate == item)
        return true;
    // Listed under `item` already: since the recorded chains have no loop, it is not above it.
    // This keeps the questions the control asks again and again along a deep chain cheap.
    const auto listed = m_parents.find(candidate);
    if (listed != m_parents.end() && listed->second == item)
        return false;
    // The recorded chain has no loop, so it ends at the root within size() steps.
    for (const void* node = item; node != nullptr;) {
        if (node == candidate)
            return true;
        const auto up = m_parents.find(node);
        if (up == m_parents.end())
            return false;
        node = up->second;
    }
    return false;
}
