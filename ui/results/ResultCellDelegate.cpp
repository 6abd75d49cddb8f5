/*
 * Paints a cell in three steps: settle the two colours, fill the whole cell, then draw the text
 * shortened to the width inside the margins. The size hint measures the same display text with the
 * same margins, so a column sized by it shows the text in full.
 */
#include "ui/results/ResultCellDelegate.h"

#include <QPainter>

#include "ui/results/CResultList.h"

namespace pelkin {

ResultCellDelegate::ResultCellDelegate(CResultList& list)
    : QStyledItemDelegate(&list), m_list(list)
{
}

void ResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const bool showSelected = (option.state & QStyle::State_Selected) && m_list.hasFocus();
    // The Active group is named outright, so the colours stay the same when the window is
    // inactive.
    ResultCellDraw cell{index.row(), index.column(), option.palette.color(QPalette::Active, QPalette::Text),
                        option.palette.color(QPalette::Active, QPalette::Base)};
    if (showSelected) {
        cell.clrText = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        cell.clrTextBk = option.palette.color(QPalette::Active, QPalette::Highlight);
    } else {
        m_list.AskOwnerForColours(cell);
    }

    painter->save();
    painter->fillRect(option.rect, cell.clrTextBk);
    const QRect textRect = option.rect.adjusted(TEXT_MARGIN, 0, -TEXT_MARGIN, 0);
    // A cell no wider than both margins, 12 pixels, gets its background only.
    if (textRect.width() > 0) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        painter->setFont(option.font);
        painter->setPen(cell.clrText);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // The view paints its cells with one painter, so this cell's font and pen must not carry over.
    painter->restore();
}

QSize ResultCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return {option.fontMetrics.horizontalAdvance(text) + 2 * TEXT_MARGIN + 1, m_list.RowHeight()};
}

}  // namespace pelkin
