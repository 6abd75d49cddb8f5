#pragma once

#include <QStyledItemDelegate>

namespace pelkin {

class CResultList;

// Draws the result list's cells on one line each: the background and text in
// the colours that the list's owner chooses for the cell (the list's own colours
// when there is no owner), or in the selection colours for a selected row while
// the list has the focus. A text too wide for its cell ends in an ellipsis.
class ResultCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ResultCellDelegate(CResultList& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Space between a cell's edge and its text, on each side.
    static constexpr int TEXT_MARGIN = 6;

private:
    CResultList& m_list;
};

}  // namespace pelkin
