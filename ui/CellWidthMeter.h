#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

class RowStore;

// Knows the widest cell of each column of the result list, exactly, without
// measuring a million cells when asked. The list's font has kerning and optional
// shaping switched off, so the width of printable ASCII text is the sum of its
// characters' advances: each such cell is summed from a table once, as its row
// arrives, and the widest sum per column is kept. Any other cell is measured by
// the font when the widths are asked for. The sums are checked against the font
// when the font is set and on each column's widest cell; should they ever
// disagree, every cell is measured by the font.
class CellWidthMeter {
public:
    explicit CellWidthMeter(const QFont& font);

    // Takes a new font; the next WidestCell() looks at every row again.
    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    // Starts over for `columnCount` columns. With `storeIsEmpty` false, the next
    // WidestCell() looks at every row of the store.
    void Reset(int columnCount, bool storeIsEmpty);

    // Takes note of a row the moment it is stored at `row`; `inserted` when rows
    // after it moved down by one. The text must be the store's own copy.
    void NoteRow(std::string_view rowText, std::size_t row, bool inserted);

    // Width in pixels of the widest cell of `column` over all rows of the store,
    // -1 when it has no rows. Every row stored since the last Reset() must have
    // been noted.
    int WidestCell(const RowStore& store, int column);

    // Width in pixels (rounded up) of the bytes as a cell shows them.
    int TextWidth(std::string_view bytes) const;

    // True while the table sums are in use (the font's widths add up).
    bool IsAdditive() const { return m_bAdditive; }

private:
    void BuildTable();
    bool TableAgreesWithFont() const;
    void MeasureAll(const RowStore& store);
    void MeasureRow(std::string_view rowText, std::size_t row);
    bool SumCell(std::string_view field, int column);
    void MeasureLeftOverCells(const RowStore& store);
    bool SumsAgreeWithFont();
    std::int64_t Sum(std::string_view shown) const;
    static bool IsPlain(std::string_view shown);

    // Marks a byte whose width the table cannot give.
    static constexpr std::int64_t UNKNOWN = std::int64_t{1} << 40;
    static constexpr std::uint32_t PAIR_UNKNOWN = std::uint32_t{1} << 31;
    // Longest text summed by pairs: its known advances stay below PAIR_UNKNOWN.
    static constexpr std::size_t PAIR_SUM_LIMIT = std::size_t{1} << 20;

    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<std::int64_t, 256> m_advance64{};  // advances in 1/64 pixel, or UNKNOWN
    std::vector<std::uint32_t> m_pairAdvance64;   // two bytes at once (little-endian), or PAIR_UNKNOWN
    bool m_bAdditive = false;
    std::int64_t m_nMaxAdvance64 = 0;  // widest byte the table knows, 1/64 px

    bool m_bCurrent = true;  // the figures below cover every row of the store
    int m_nColumns = 0;
    bool m_bHasRows = false;
    std::vector<std::int64_t> m_bestSum;       // widest summed cell per column, 1/64 px
    std::vector<std::string> m_bestSumText;    // its bytes, to check against the font
    std::vector<bool> m_bestSumChecked;
    std::vector<int> m_bestMeasured;           // widest cell measured by the font, px
    std::vector<std::uint32_t> m_leftOverRows; // rows with cells still to be measured by the font
    std::vector<std::string_view> m_lastSummed; // the last row's summed cells, in the store
};

}  // namespace pelkin
