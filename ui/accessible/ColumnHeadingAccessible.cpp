/*
 * Answers a screen reader's questions about one column heading by asking the view's accessible
 * object and its header each time. Only the column number is kept, so isValid guards the other
 * answers: the heading ends when the view goes, the header is hidden or the column count shrinks.
 */
#include "ui/accessible/ColumnHeadingAccessible.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include "ui/accessible/ItemViewAccessible.h"

namespace pelkin {

ColumnHeadingAccessible::ColumnHeadingAccessible(QAbstractItemView& view, int column)
    : ItemViewPartAccessible(view), m_column(column)
{
}

bool ColumnHeadingAccessible::isValid() const
{
    const ItemViewAccessible* view = View();
    return view != nullptr && view->HeadingsShow() && m_column < view->columnCount();
}

QString ColumnHeadingAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !isValid())
        return {};
    return View()->columnDescription(m_column);
}

QRect ColumnHeadingAccessible::rect() const
{
    if (!isValid())
        return {};
    const QHeaderView* header = View()->Header();
    // The section's viewport position already allows for horizontal scrolling.
    const QPoint origin = header->mapToGlobal(QPoint(header->sectionViewportPosition(m_column), 0));
    return QRect(origin, QSize(header->sectionSize(m_column), header->height()));
}

QAccessible::State ColumnHeadingAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        state.invalid = true;
    return state;
}

}  // namespace pelkin
