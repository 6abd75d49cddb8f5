#include "ui/FolderTreeView.h"

#include <QScrollBar>

#include <algorithm>

namespace pelkin {

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeView(parent)
{
}

void FolderTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A tree view scrolls sideways to the start of the item's column, which for one
    // wide column means back to the far left, or to a place of its own choosing.
    QScrollBar* sideways = horizontalScrollBar();
    const int kept = sideways->value();
    QTreeView::scrollTo(index, hint);
    sideways->setValue(kept);
    ScrollSidewaysToName(index);
}

void FolderTreeView::ScrollSidewaysToName(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The item's cell runs to the end of the column, which fits the widest name;
    // its own name (icon and text, after the indent) is as wide as it asks to be.
    const QRect cell = visualRect(index);
    const int nameRight = cell.left() + std::min(cell.width(), sizeHintForIndex(index).width());
    const int width = viewport()->width();
    int step = 0;
    if (cell.left() < 0)
        step = cell.left();
    else if (nameRight > width)
        step = std::min(nameRight - width, cell.left());
    if (step != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step);
}

}  // namespace pelkin
