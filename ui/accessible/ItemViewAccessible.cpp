/*
 * Presents an item view to screen readers as a table whose children are numbered headings first,
 * then cells row by row. ChildIndexOf turns a model index into such a number, and MakeChild turns
 * the number back into a row and column; the two must stay in step. Children are made on request
 * by child, registered with Qt and remembered by number in m_children, then checked by StillAt
 * before being handed out again. The Tell functions send focus and selection events with the same
 * numbers, and modelChange drops the remembered children when their numbers may have shifted.
 */
#include "ui/accessible/ItemViewAccessible.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include <algorithm>

#include "ui/accessible/ColumnHeadingAccessible.h"
#include "ui/accessible/ItemCellAccessible.h"

namespace pelkin {

ItemViewAccessible::ItemViewAccessible(QAbstractItemView& view, QAccessible::Role role, QAccessible::Role cellRole)
    : QAccessibleWidget(&view, role), m_cellRole(cellRole)
{
}

ItemViewAccessible::~ItemViewAccessible()
{
    ForgetChildren();
}

QAbstractItemView& ItemViewAccessible::View() const
{
    return *static_cast<QAbstractItemView*>(widget());
}

bool ItemViewAccessible::HeadingsShow() const
{
    const QHeaderView* header = Header();
    // isHidden is true only for a header hidden itself, so the numbering stays the same while the
    // whole view is not on screen.
    return header != nullptr && !header->isHidden();
}

int ItemViewAccessible::HeadingCount() const
{
    return HeadingsShow() ? columnCount() : 0;
}

int ItemViewAccessible::columnCount() const
{
    const QAbstractItemModel* model = View().model();
    return model != nullptr ? model->columnCount(View().rootIndex()) : 0;
}

int ItemViewAccessible::ChildIndexOf(const QModelIndex& index) const
{
    const int row = index.isValid() ? RowOf(index) : -1;
    if (row < 0)
        return -1;
    // With three columns and a header, row 2, column 1 is child 3 + 2 * 3 + 1 = 10; with the
    // header hidden it is 7.
    return HeadingCount() + row * columnCount() + index.column();
}

QStringList ItemViewAccessible::CellActionNames(const QModelIndex&) const
{
    return {QAccessibleActionInterface::toggleAction()};
}

void ItemViewAccessible::DoCellAction(const QModelIndex& index, const QString& action)
{
    if (action != QAccessibleActionInterface::toggleAction())
        return;
    const int row = RowOf(index);
    // A toggle acts on the whole row, whichever of its cells was asked.
    if (isRowSelected(row))
        unselectRow(row);
    else
        selectRow(row);
}

QStringList ItemViewAccessible::CellKeyBindings(const QModelIndex&, const QString&) const
{
    return {};
}

void ItemViewAccessible::AddCellState(const QModelIndex&, QAccessible::State&) const
{
}

void ItemViewAccessible::ForgetChildren()
{
    // Registration gave these interfaces to Qt's cache, so they are deleted through it by id and
    // not directly.
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

namespace {

ItemViewAccessible* OursFor(QAbstractItemView& view)
{
    // Null when the view's interface is of another class; TellChild then sends nothing.
    return dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(&view));
}

void TellChild(QAbstractItemView& view, QAccessible::Event type, const QModelIndex& index)
{
    ItemViewAccessible* accessible = OursFor(view);
    const int child = accessible != nullptr && index.isValid() ? accessible->ChildIndexOf(index) : -1;
    if (child < 0)
        return;
    QAccessibleEvent event(&view, type);
    // The event names the view as its object, and the child number tells which cell is meant.
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void ItemViewAccessible::TellCurrent(QAbstractItemView& view, const QModelIndex& current)
{
    if (QAccessible::isActive())
        TellChild(view, QAccessible::Focus, current);
}

void ItemViewAccessible::TellCurrentAfterFocusIn(QAbstractItemView& view)
{
    if (!QAccessible::isActive())
        return;
    // Queued, so it runs after the focus event in progress. With the view as context, Qt drops the
    // call if the view is destroyed first, which keeps the captured reference valid.
    QMetaObject::invokeMethod(
        &view, [&view] {
            // The focus may have moved on before the queued call runs.
            if (view.hasFocus())
                TellCurrent(view, view.currentIndex());
        },
        Qt::QueuedConnection);
}

void ItemViewAccessible::TellSelection(QAbstractItemView& view, const QItemSelection& selected,
                                       const QItemSelection& deselected)
{
    // The first cell of each change, as item views tell it, without listing every
    // index of a selection that may hold a million rows.
    if (!QAccessible::isActive())
        return;
    if (!selected.isEmpty())
        TellChild(view, QAccessible::SelectionAdd, selected.first().topLeft());
    if (!deselected.isEmpty())
        TellChild(view, QAccessible::SelectionRemove, deselected.first().topLeft());
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int ItemViewAccessible::childCount() const
{
    if (View().model() == nullptr)
        return 0;
    return HeadingCount() + RowCount() * columnCount();
}

QAccessibleInterface* ItemViewAccessible::child(int index) const
{
    // This bound also protects the divisions in MakeChild and StillAt: with no columns there are
    // no children, so no number gets that far.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_children.constFind(index); found != m_children.constEnd()) {
        QAccessibleInterface* made = QAccessible::accessibleInterface(found.value());
        // The id may no longer have an interface, or the number may now belong to another cell;
        // either way the entry is replaced below.
        if (made != nullptr && StillAt(*made, index))
            return made;
        QAccessible::deleteAccessibleInterface(found.value());
        m_children.erase(found);
    }
    QAccessibleInterface* made = MakeChild(index);
    if (made == nullptr)
        return nullptr;
    // Registering hands the object over to Qt's cache; only its id is kept here.
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* ItemViewAccessible::MakeChild(int index) const
{
    const int headings = HeadingCount();
    if (index < headings)
        return new ColumnHeadingAccessible(View(), index);
    const int columns = columnCount();
    // The reverse of ChildIndexOf: child 10 with three headings and three columns leaves 7, which
    // is row 2, column 1.
    const QModelIndex cell = IndexAt((index - headings) / columns, (index - headings) % columns);
    return cell.isValid() ? new ItemCellAccessible(View(), cell) : nullptr;
}

bool ItemViewAccessible::StillAt(QAccessibleInterface& made, int index) const
{
    const int headings = HeadingCount();
    // Hiding or showing the header shifts every cell's number. If child 0 was made as a heading
    // and the header is now hidden, the cast below gives null and the child is made anew as a
    // cell.
    if (index < headings)
        return made.role() == QAccessible::ColumnHeader;
    const auto* cell = dynamic_cast<ItemCellAccessible*>(&made);
    const int columns = columnCount();
    return cell != nullptr && cell->Index().isValid() &&
           QModelIndex(cell->Index()) == IndexAt((index - headings) / columns, (index - headings) % columns);
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Searches the children made so far, so the cost grows with their number; an interface that
    // child did not hand out gives -1.
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const
{
    QAbstractItemView& view = View();
    const QPoint inViewport = view.viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view.indexAt(inViewport);
    // The viewport test keeps a point over the header or a scroll bar from being taken for a cell.
    if (index.isValid() && view.viewport()->rect().contains(inViewport))
        return child(ChildIndexOf(index));
    if (HeadingsShow()) {
        QHeaderView* header = Header();
        const QPoint inHeader = header->mapFromGlobal(QPoint(x, y));
        // Gives -1 beyond the last section. Otherwise the logical column is also the heading's
        // child number.
        const int column = header->logicalIndexAt(inHeader);
        if (header->rect().contains(inHeader) && column >= 0)
            return child(column);
    }
    return nullptr;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const
{
    const QModelIndex current = View().currentIndex();
    // A current index that shows in no row becomes -1, for which child returns null.
    return current.isValid() ? child(ChildIndexOf(current)) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::cellAt(int row, int column) const
{
    const QModelIndex index = IndexAt(row, column);
    return index.isValid() ? child(ChildIndexOf(index)) : nullptr;
}

QString ItemViewAccessible::columnDescription(int column) const
{
    const QAbstractItemModel* model = View().model();
    return model != nullptr ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

int ItemViewAccessible::selectedCellCount() const
{
    // Selection is counted in whole rows, matching selectedCells, which lists every column of a
    // selected row.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const int columns = columnCount();
    for (const int row : selectedRows()) {
        for (int column = 0; column < columns; ++column) {
            if (QAccessibleInterface* cell = cellAt(row, column))
                cells.append(cell);
        }
    }
    return cells;
}

int ItemViewAccessible::selectedRowCount() const
{
    const QItemSelectionModel* selection = View().selectionModel();
    if (selection == nullptr)
        return 0;
    int rows = 0;
    // A range counts only if it starts at column 0, which takes it as whole rows: one from row 2
    // to row 4 adds 3.
    for (const QItemSelectionRange& range : selection->selection())
        rows += range.left() == 0 ? range.height() : 0;
    return rows;
}

QList<int> ItemViewAccessible::selectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel* selection = View().selectionModel();
    if (selection == nullptr)
        return rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (range.left() != 0)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // A range's rows are numbered under their own parent, so they are translated to the
            // view's count; a row that shows in none gives -1 and is left out.
            const int shown = RowOf(range.model()->index(row, 0, range.parent()));
            if (shown >= 0)
                rows.append(shown);
        }
    }
    // Ranges come in the selection's order, not in row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ItemViewAccessible::isRowSelected(int row) const
{
    const QModelIndex index = IndexAt(row, 0);
    const QItemSelectionModel* selection = View().selectionModel();
    return index.isValid() && selection != nullptr && selection->isSelected(index);
}

bool ItemViewAccessible::selectRow(int row)
{
    const QModelIndex index = IndexAt(row, 0);
    QItemSelectionModel* selection = View().selectionModel();
    if (!index.isValid() || selection == nullptr || View().selectionMode() == QAbstractItemView::NoSelection)
        return false;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // The selection model does not enforce the view's mode itself, so the old selection has to be
    // cleared here to keep a single row.
    if (View().selectionMode() == QAbstractItemView::SingleSelection)
        flags |= QItemSelectionModel::Clear;
    // This changes the selection only; the current cell stays where it is.
    selection->select(index, flags);
    return true;
}

bool ItemViewAccessible::unselectRow(int row)
{
    const QModelIndex index = IndexAt(row, 0);
    QItemSelectionModel* selection = View().selectionModel();
    if (!index.isValid() || selection == nullptr)
        return false;
    selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void ItemViewAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Rows added below every cell made so far and changed texts leave the cells
    // where they are; anything else may move them.
    const auto type = event->modelChangeType();
    // Cells read their texts from the model when asked, so nothing remembered goes stale.
    if (type == QAccessibleTableModelChangeEvent::DataChanged)
        return;
    if (type == QAccessibleTableModelChangeEvent::RowsInserted) {
        const int headings = HeadingCount();
        // At least 1, so that the division below is defined for a model without columns.
        const int columns = std::max(columnCount(), 1);
        int lastRowMade = -1;
        // Headings count as row -1. With three headings and three columns, a highest child of 10
        // gives row 2: rows inserted from 3 on keep the children, an insertion at 2 drops them.
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
            lastRowMade = std::max(lastRowMade, it.key() < headings ? -1 : (it.key() - headings) / columns);
        // The event counts the model's rows, so the comparison means something only where the
        // view's rows are the same ones.
        if (event->firstRow() > lastRowMade && RowsAreModelRows())
            return;
    }
    // Dropping all of them costs little, since child makes again whatever is asked for next.
    ForgetChildren();
}

}  // namespace pelkin
