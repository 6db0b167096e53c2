// GTK's tree view takes rows by path. The control's own Expand, Select and EnsureVisible expand
// every ancestor again, each time building the item's path from scratch in time that grows with
// the square of its depth, so a chain thousands of levels deep took minutes. Here the path is
// built once, from the positions the model records, and the view is expanded along it.
#include "app/tree_reveal.h"

#include <memory>

#include <gtk/gtk.h>

namespace {

struct path_deleter {
    void operator()(GtkTreePath* path) const { gtk_tree_path_free(path); }
};

} // namespace

void RevealInTree(wxDataViewCtrl& tree, ArchiveDirectoryTreeModel& model,
                  const std::vector<const void*>& chain)
{
    if (chain.empty())
        return;
    const std::vector<unsigned int> positions = model.RecordChain(chain);
    if (positions.size() != chain.size())
        return;
    GtkTreeView* view = GTK_TREE_VIEW(tree.GtkGetTreeView());
    const std::unique_ptr<GtkTreePath, path_deleter> path(gtk_tree_path_new());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i > 0)
            gtk_tree_view_expand_row(view, path.get(), FALSE);
        gtk_tree_path_append_index(path.get(), static_cast<int>(positions[i]));
    }
    // Should the control order its rows otherwise than the model lists them, its own calls
    // still find the directory.
    if (tree.GTKPathToItem(path.get()).GetID() != chain.back()) {
        RevealThroughControl(tree, model, chain);
        return;
    }
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    // The control reports selection changes through a handler that carries it as data.
    g_signal_handlers_block_matched(selection, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &tree);
    gtk_tree_selection_unselect_all(selection);
    gtk_tree_selection_select_path(selection, path.get());
    g_signal_handlers_unblock_matched(selection, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                      &tree);
    gtk_tree_view_scroll_to_cell(view, path.get(), nullptr, FALSE, 0.0f, 0.0f);
}
