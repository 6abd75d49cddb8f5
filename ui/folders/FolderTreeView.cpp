#include "ui/folders/FolderTreeView.h"

#include <QAccessible>
#include <QScrollBar>

#include <algorithm>

#include "ui/folders/FolderTreeAccessible.h"

namespace pelkin {

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeView(parent)
{
    QAccessible::installFactory(&FolderTreeAccessible::Create);
    setAccessibleName(QStringLiteral("Folders"));
    connect(this, &QTreeView::expanded, this, &FolderTreeView::ShownRowsChanged);
    connect(this, &QTreeView::collapsed, this, &FolderTreeView::ShownRowsChanged);
}

void FolderTreeView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QTreeView::setModel(model);
    ShownRowsChanged();
    if (model == nullptr)
        return;
    const auto changed = [this] { ShownRowsChanged(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this, changed),
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(model, &QAbstractItemModel::rowsMoved, this, changed),
        connect(model, &QAbstractItemModel::modelReset, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
    };
}

void FolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The tree view's own event would count its hidden header as a row.
    QAbstractItemView::currentChanged(current, previous);
    ItemViewAccessible::TellCurrent(*this, current);
}

void FolderTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    ItemViewAccessible::TellCurrentAfterFocusIn(*this);
}

void FolderTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    ItemViewAccessible::TellSelection(*this, selected, deselected);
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
