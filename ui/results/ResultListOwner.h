#pragma once

#include <QColor>

namespace pelkin {

// One cell of the result list about to be drawn; the owner may change the colours.
struct ResultCellDraw {
    int row;
    int column;
    QColor clrText;    // comes in as the list's default text colour
    QColor clrTextBk;  // comes in as the list's default background colour
};

// Whoever answers the result list's per-cell colour question (the main dialog).
class ResultListOwner {
public:
    virtual ~ResultListOwner() = default;
    virtual void OnCustomdrawResults(ResultCellDraw& cell) = 0;
};

}  // namespace pelkin
