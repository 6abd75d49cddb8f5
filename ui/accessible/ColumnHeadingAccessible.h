#pragma once

#include "ui/accessible/ItemViewPartAccessible.h"

namespace pelkin {

// The heading of one column of an item view whose header shows, as a screen
// reader finds it: the heading's text and the header section's place.
class ColumnHeadingAccessible : public ItemViewPartAccessible {
public:
    ColumnHeadingAccessible(QAbstractItemView& view, int column);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;

private:
    const int m_column;
};

}  // namespace pelkin
