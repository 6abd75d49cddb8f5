#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QAbstractItemView;

namespace pelkin {

class ItemViewAccessible;

// The heading of one column of an item view whose header shows, as a screen
// reader finds it: the heading's text and the header section's place.
class ColumnHeadingAccessible : public QAccessibleInterface {
public:
    ColumnHeadingAccessible(QAbstractItemView& view, int column);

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
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;

private:
    ItemViewAccessible* View() const;

    QPointer<QAbstractItemView> m_view;
    const int m_column;
};

}  // namespace pelkin
