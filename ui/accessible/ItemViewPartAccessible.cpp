/*
 * Looks up the view's interface anew on each call through a guarded pointer, so a cell or heading
 * that outlives its view gets null back.
 */
#include "ui/accessible/ItemViewPartAccessible.h"

#include <QAbstractItemView>

#include "ui/accessible/ItemViewAccessible.h"

namespace pelkin {

ItemViewPartAccessible::ItemViewPartAccessible(QAbstractItemView& view) : m_view(&view)
{
}

QAccessibleInterface* ItemViewPartAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

ItemViewAccessible* ItemViewPartAccessible::View() const
{
    return dynamic_cast<ItemViewAccessible*>(parent());
}

}  // namespace pelkin
