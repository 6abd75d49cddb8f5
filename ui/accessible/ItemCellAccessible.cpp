/*
 * Describes one cell of an item view to a screen reader. The cell is held as a persistent model
 * index, which follows its row when the model moves it and turns invalid when the row is removed.
 * Text, place and selection are read from the model and the widget at each call, while the row
 * number, the role and the actions come from the view's ItemViewAccessible. Methods check isValid
 * before they use either.
 */
#include "ui/accessible/ItemCellAccessible.h"

#include <QAbstractItemView>

#include "ui/accessible/ItemViewAccessible.h"

namespace pelkin {

ItemCellAccessible::ItemCellAccessible(QAbstractItemView& view, const QModelIndex& index)
    : ItemViewPartAccessible(view), m_index(index)
{
}

bool ItemCellAccessible::isValid() const
{
    return m_index.isValid() && View() != nullptr;
}

QString ItemCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    if (t == QAccessible::Name) {
        const QString accessible = m_index.data(Qt::AccessibleTextRole).toString();
        // The model's accessible text comes first; the displayed text stands in when that is
        // empty.
        return accessible.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : accessible;
    }
    if (t == QAccessible::Description)
        return m_index.data(Qt::AccessibleDescriptionRole).toString();
    return {};
}

QRect ItemCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect inViewport = ViewWidget()->visualRect(m_index);
    // The view gives a null rectangle for an item it does not lay out, which must not be mapped to
    // a place on the screen.
    if (inViewport.isNull())
        return {};
    return QRect(ViewWidget()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

QAccessible::Role ItemCellAccessible::role() const
{
    const ItemViewAccessible* view = View();
    // A plain cell is the answer once the view is gone, as a role is asked for without a validity
    // check.
    return view != nullptr ? view->CellRole() : QAccessible::Cell;
}

QAccessible::State ItemCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Both rectangles are in screen coordinates, so a cell scrolled out of the viewport counts as
    // invisible.
    const QRect shown(ViewWidget()->viewport()->mapToGlobal(QPoint(0, 0)), ViewWidget()->viewport()->size());
    if (!ViewWidget()->isVisible() || !shown.intersects(rect()))
        state.invisible = true;
    const QItemSelectionModel* selection = ViewWidget()->selectionModel();
    if (selection != nullptr && selection->isSelected(m_index))
        state.selected = true;
    if (ViewWidget()->currentIndex() == QModelIndex(m_index) && ViewWidget()->hasFocus())
        state.focused = true;
    if (m_index.flags() & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        if (ViewWidget()->selectionMode() == QAbstractItemView::ExtendedSelection)
            state.extSelectable = true;
        if (ViewWidget()->selectionMode() == QAbstractItemView::MultiSelection)
            state.multiSelectable = true;
    }
    // Comes last, so that the view can add to or change the flags set above.
    View()->AddCellState(m_index, state);
    return state;
}

void* ItemCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller turns the void pointer straight back into the interface asked for, so the cast
    // must first pick that base's own address within the object.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool ItemCellAccessible::isSelected() const
{
    return isValid() && ViewWidget()->selectionModel() != nullptr && ViewWidget()->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface*> ItemCellAccessible::columnHeaderCells() const
{
    ItemViewAccessible* view = isValid() ? View() : nullptr;
    if (view == nullptr || !view->HeadingsShow())
        return {};
    // Headings are the view's first children, so a column's number is also its heading's child
    // number.
    QAccessibleInterface* heading = view->child(m_index.column());
    return heading != nullptr ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

int ItemCellAccessible::columnIndex() const
{
    return isValid() ? m_index.column() : -1;
}

int ItemCellAccessible::rowIndex() const
{
    return isValid() ? View()->RowOf(m_index) : -1;
}

QStringList ItemCellAccessible::actionNames() const
{
    return isValid() ? View()->CellActionNames(m_index) : QStringList();
}

void ItemCellAccessible::doAction(const QString& actionName)
{
    if (isValid())
        View()->DoCellAction(m_index, actionName);
}

QStringList ItemCellAccessible::keyBindingsForAction(const QString& actionName) const
{
    return isValid() ? View()->CellKeyBindings(m_index, actionName) : QStringList();
}

}  // namespace pelkin
