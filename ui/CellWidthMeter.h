#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelkin {

class RowStore;

// Measures cell texts as the list draws them, and finds the widest cell of each
// column over every row of a RowStore. The list's font has kerning and optional
// shaping switched off, so the width of printable ASCII text is the sum of its
// characters' advances: such cells are summed from a table, every other cell is
// measured by the font. The sum is checked against the font when the font is set
// and on each column's winner; should it ever disagree, every cell is measured.
// Results are kept for the rows already measured, so that after appends only the
// new rows are looked at.
class CellWidthMeter {
public:
    explicit CellWidthMeter(const QFont& font);

    // Takes a new font; forgets every measurement.
    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    // Forgets every measurement (rows inserted elsewhere than at the end, removed,
    // or the columns changed).
    void Invalidate();

    // Width in pixels (rounded up) of the bytes as a cell shows them.
    int TextWidth(std::string_view bytes) const;

    // Width in pixels of the widest cell of `column` over all rows of the store,
    // fields beyond `columnCount` ignored; -1 when the store has no rows. The store
    // may only have grown at its end since the last call, unless Invalidate() ran.
    int WidestCell(const RowStore& store, int columnCount, int column);

    // True while the table sums are in use (the font's widths add up).
    bool IsAdditive() const { return m_bAdditive; }

private:
    void BuildTable();
    bool TableAgreesWithFont() const;
    void MeasureRows(const RowStore& store, std::size_t from, std::size_t to);
    void MeasureField(std::string_view field, std::size_t row, int column);
    bool WinnersAgreeWithFont(const RowStore& store) const;
    int ExactWidth(std::string_view bytes) const;

    // Marks a byte whose width the table cannot give.
    static constexpr std::int64_t UNKNOWN = std::int64_t{1} << 40;

    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<std::int64_t, 256> m_advance64{};  // advances in 1/64 pixel, or UNKNOWN
    bool m_bAdditive = false;

    int m_nColumns = 0;
    std::size_t m_nMeasuredRows = 0;
    std::vector<std::int64_t> m_bestSum;      // widest table-summed cell per column, 1/64 px
    std::vector<std::size_t> m_bestSumRow;    // its row
    std::vector<int> m_bestExact;             // widest font-measured cell per column, px
};

}  // namespace pelkin
