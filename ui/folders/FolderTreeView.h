#pragma once

#include <QTreeView>

namespace pelkin {

// The folder browser's tree. Bringing an item into view scrolls up and down as
// a tree view does, but sideways only as far as the item's name needs to show
// (its start first when it is wider than the view), so that the names of its
// parents that show already stay in view, as file managers' trees scroll.
// A screen reader finds it named "Folders", its shown folders as tree items and
// no heading (FolderTreeAccessible).
class FolderTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTreeView(QWidget* parent = nullptr);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void setModel(QAbstractItemModel* model) override;

    // Counts the changes of which rows show (folders opened or closed, rows added,
    // removed or moved), so that what lists them knows when to list them again.
    int ShownRowsVersion() const { return m_shownRowsVersion; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Scrolls sideways by as little as shows the item's name.
    void ScrollSidewaysToName(const QModelIndex& index);
    void ShownRowsChanged() { ++m_shownRowsVersion; }

    int m_shownRowsVersion = 0;
    QList<QMetaObject::Connection> m_modelConnections;
};

}  // namespace pelkin
