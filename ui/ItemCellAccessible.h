/*
 * Presents one cell of a Qt item view to assistive technology, with a single object answering for
 * three accessibility interfaces. The cell is a leaf: it has no children, and it reaches the rest
 * of the tree through parent(), which also serves as its table. View and index are both held
 * weakly, so the object may outlive either of them.
 */
#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace pelkin {

class ItemViewAccessible;

// One cell of an item view as a screen reader finds it: its text, place and state,
// its column's heading while the header shows, and the actions its view gives it.
class ItemCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    ItemCellAccessible(QAbstractItemView& view, const QModelIndex& index);

    const QPersistentModelIndex& Index() const { return m_index; }

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    // The three bases are separate subobjects at different addresses, so the pointer has to be
    // converted to the requested interface before it becomes void*.
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    // Every cell reports a span of one column and one row; merged cells are not represented.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    ItemViewAccessible* View() const;

    // Turns null when the view is destroyed.
    QPointer<QAbstractItemView> m_view;
    // Follows its item when rows are inserted or moved, and turns invalid when the item is
    // removed.
    QPersistentModelIndex m_index;
};

}  // namespace pelkin
