#include "ui/folders/FolderTreeAccessible.h"

#include <QHeaderView>

#include <utility>
#include <vector>

#include "ui/accessible/AccessibleFactory.h"
#include "ui/folders/FolderTreeView.h"

namespace pelkin {

FolderTreeAccessible::FolderTreeAccessible(FolderTreeView& tree)
    : ItemViewAccessible(tree, QAccessible::Tree, QAccessible::TreeItem)
{
}

QAccessibleInterface* FolderTreeAccessible::Create(const QString& className, QObject* object)
{
    return MakeAccessibleFor<FolderTreeView, FolderTreeAccessible>(className, object);
}

FolderTreeView& FolderTreeAccessible::Tree() const
{
    return static_cast<FolderTreeView&>(View());
}

QHeaderView* FolderTreeAccessible::Header() const
{
    return Tree().header();
}

void FolderTreeAccessible::ListShownItems() const
{
    if (m_listedVersion == Tree().ShownRowsVersion())
        return;
    m_listedVersion = Tree().ShownRowsVersion();
    m_shown.clear();
    m_rowOf.clear();
    const QAbstractItemModel* model = Tree().model();
    if (model == nullptr)
        return;
    // Depth first without recursion: a tree opened thousands of levels deep is listed too.
    std::vector<std::pair<QModelIndex, int>> open{{Tree().rootIndex(), 0}};
    while (!open.empty()) {
        auto& [parent, next] = open.back();
        if (next >= model->rowCount(parent)) {
            open.pop_back();
            continue;
        }
        const QModelIndex item = model->index(next++, 0, parent);
        m_rowOf.insert(item, int(m_shown.size()));
        m_shown.append(item);
        if (Tree().isExpanded(item))
            open.emplace_back(item, 0);
    }
}

int FolderTreeAccessible::RowCount() const
{
    ListShownItems();
    return int(m_shown.size());
}

QModelIndex FolderTreeAccessible::IndexAt(int row, int column) const
{
    ListShownItems();
    if (row < 0 || row >= m_shown.size())
        return {};
    const QModelIndex first = m_shown.at(row);
    return column == 0 ? first : first.siblingAtColumn(column);
}

int FolderTreeAccessible::RowOf(const QModelIndex& index) const
{
    ListShownItems();
    return m_rowOf.value(index.siblingAtColumn(0), -1);
}

void FolderTreeAccessible::AddCellState(const QModelIndex& index, QAccessible::State& state) const
{
    if (Tree().model()->hasChildren(index))
        state.expandable = true;
    if (Tree().isExpanded(index))
        state.expanded = true;
}

}  // namespace pelkin
