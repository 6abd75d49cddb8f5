#pragma once

#include <QPersistentModelIndex>

#include "ui/accessible/ItemViewPartAccessible.h"

namespace pelkin {

// One cell of an item view as a screen reader finds it: its text, place and state,
// its column's heading while the header shows, and the actions its view gives it.
class ItemCellAccessible : public ItemViewPartAccessible,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    ItemCellAccessible(QAbstractItemView& view, const QModelIndex& index);

    const QPersistentModelIndex& Index() const { return m_index; }

    // QAccessibleInterface
    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPersistentModelIndex m_index;
};

}  // namespace pelkin
