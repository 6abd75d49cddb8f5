/*
 * Presents one cell of an item view to assistive tools. Each answer is read from the view and its
 * model at the time of the call, so no copy of text, place or state can go stale. What depends on
 * the kind of view, such as role, row number, extra state and actions, is asked of the view's own
 * ItemViewAccessible. Nearly every method starts with isValid(), which also makes sure that this
 * object can be reached.
 */
#include "ui/ItemCellAccessible.h"

#include <QAbstractItemView>

#include "ui/ItemViewAccessible.h"

namespace pelkin {

ItemCellAccessible::ItemCellAccessible(QAbstractItemView& view, const QModelIndex& index)
    : m_view(&view), m_index(index)
{
}

ItemViewAccessible* ItemCellAccessible::View() const
{
    if (!m_view)
        return nullptr;
    // The cast gives null when the view is represented by some other kind of interface. Qt's cache
    // owns the returned object, so it must not be deleted here.
    return dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(m_view.data()));
}

// The methods below use View() without a null check once this has returned true, so the last
// condition must stay.
bool ItemCellAccessible::isValid() const
{
    return m_view && m_index.isValid() && View() != nullptr;
}

QAccessibleInterface* ItemCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString ItemCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    if (t == QAccessible::Name) {
        const QString accessible = m_index.data(Qt::AccessibleTextRole).toString();
        // A model without a special text for screen readers is read out as it is displayed.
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
    const QRect inViewport = m_view->visualRect(m_index);
    // A cell that is not laid out has a null rectangle; mapping it would give a position on the
    // screen for something not shown.
    if (inViewport.isNull())
        return {};
    // visualRect() counts from the viewport's corner, callers expect screen coordinates: with the
    // viewport at (100, 200), a cell at (0, 40) is reported at (100, 240).
    return QRect(m_view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

QAccessible::Role ItemCellAccessible::role() const
{
    const ItemViewAccessible* view = View();
    return view != nullptr ? view->CellRole() : QAccessible::Cell;
}

QAccessible::State ItemCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
    // A cell scrolled out of the viewport counts as invisible, and so does one with an empty
    // rect(), which intersects nothing.
    if (!m_view->isVisible() || !shown.intersects(rect()))
        state.invisible = true;
    const QItemSelectionModel* selection = m_view->selectionModel();
    if (selection != nullptr && selection->isSelected(m_index))
        state.selected = true;
    // The current cell has the focus only while the view itself has it.
    if (m_view->currentIndex() == QModelIndex(m_index) && m_view->hasFocus())
        state.focused = true;
    if (m_index.flags() & Qt::ItemIsSelectable) {
        state.selectable = true;
        state.focusable = true;
        if (m_view->selectionMode() == QAbstractItemView::ExtendedSelection)
            state.extSelectable = true;
        if (m_view->selectionMode() == QAbstractItemView::MultiSelection)
            state.multiSelectable = true;
    }
    // Called last, with the general flags already set.
    View()->AddCellState(m_index, state);
    return state;
}

// Each interface is a separate base with its own address inside the object, so the pointer must be
// cast to that base before it becomes a void*.
void* ItemCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool ItemCellAccessible::isSelected() const
{
    return isValid() && m_view->selectionModel() != nullptr && m_view->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface*> ItemCellAccessible::columnHeaderCells() const
{
    ItemViewAccessible* view = isValid() ? View() : nullptr;
    if (view == nullptr || !view->HeadingsShow())
        return {};
    // Relies on the view listing its headings first while they show, so that the heading of column
    // 2 is child 2.
    QAccessibleInterface* heading = view->child(m_index.column());
    return heading != nullptr ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

int ItemCellAccessible::columnIndex() const
{
    return isValid() ? m_index.column() : -1;
}

int ItemCellAccessible::rowIndex() const
{
    // The view decides how rows are numbered, so the index's own row() is not used.
    return isValid() ? View()->RowOf(m_index) : -1;
}

QStringList ItemCellAccessible::actionNames() const
{
    return isValid() ? View()->CellActionNames(m_index) : QStringList();
}

// Does nothing once the cell is gone, which can happen between listing the actions and choosing
// one.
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
