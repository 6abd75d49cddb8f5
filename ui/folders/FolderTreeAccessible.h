#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>

#include "ui/accessible/ItemViewAccessible.h"

namespace pelkin {

class FolderTreeView;

// What a screen reader finds of the folder browser's tree: its shown folders,
// top to bottom, each a tree item that says whether it can open and is open.
// The tree's header is hidden, so it finds no heading.
class FolderTreeAccessible : public ItemViewAccessible {
public:
    explicit FolderTreeAccessible(FolderTreeView& tree);

    // The factory Qt asks for every object: an interface for folder trees, null for the rest.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    QHeaderView* Header() const override;
    int RowCount() const override;
    QModelIndex IndexAt(int row, int column) const override;
    int RowOf(const QModelIndex& index) const override;
    void AddCellState(const QModelIndex& index, QAccessible::State& state) const override;

private:
    FolderTreeView& Tree() const;
    // The shown items, top to bottom, listed again after any change of them.
    void ListShownItems() const;

    mutable int m_listedVersion = -1;
    mutable QList<QModelIndex> m_shown;
    mutable QHash<QModelIndex, int> m_rowOf;
};

}  // namespace pelkin
