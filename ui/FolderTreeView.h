#pragma once

#include <QTreeView>

namespace pelkin {

// The folder browser's tree. Bringing an item into view scrolls up and down as
// a tree view does, but sideways only as far as the item's name needs to show
// (its start first when it is wider than the view), so that the names of its
// parents that show already stay in view, as file managers' trees scroll.
class FolderTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTreeView(QWidget* parent = nullptr);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    // Scrolls sideways by as little as shows the item's name.
    void ScrollSidewaysToName(const QModelIndex& index);
};

}  // namespace pelkin
