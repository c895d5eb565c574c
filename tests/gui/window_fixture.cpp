/*
 * Finds nodes and reads rows through the open window, so Open() must come first.
 */
#include "gui/window_fixture.h"

#include "views/node_lookup.h"

namespace plenova::testing {

QModelIndex WindowFixture::IndexOfPath(const std::u16string& path) {
    TFolderTree* tree = window->Tree();
    // Without a tree the caller gets an invalid index.
    if (!tree) return {};
    return Model().IndexOf(FindNodeByPath(*tree, path));
}

std::vector<std::string> WindowFixture::Row(const QModelIndex& index) {
    std::vector<std::string> cells;
    // Siblings share the row, so index may be in any column.
    for (int c = 0; c < Model().columnCount(); ++c)
        cells.push_back(index.siblingAtColumn(c).data().toString().toStdString());
    return cells;
}

}  // namespace plenova::testing
