#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QAbstractItemView;

namespace pelkin {

class ItemViewAccessible;

// What the parts of an item view that a screen reader finds (a cell, a column's
// heading) have in common: no object of their own, no children, a text that
// cannot be set, and the view's interface as their parent.
class ItemViewPartAccessible : public QAccessibleInterface {
public:
    explicit ItemViewPartAccessible(QAbstractItemView& view);

    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // The view's interface, or null once the view is gone (or has none of ours).
    ItemViewAccessible* View() const;
    QAbstractItemView* ViewWidget() const { return m_view.data(); }

private:
    QPointer<QAbstractItemView> m_view;
};

}  // namespace pelkin
