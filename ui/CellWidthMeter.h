#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ui/RowStore.h"

namespace pelkin {


// Knows the widest cell of each column of the result list, exactly, without
// measuring a million cells by the font when asked. The list's font has kerning
// and optional shaping switched off, so the width of printable ASCII text is the
// sum of its characters' advances, taken from a table. As a row arrives, only the
// wide bytes of its first three cells are counted (one vector look-up over bytes
// still in the cache). When the widths are asked for, the rows stored since the
// last time are looked at: a plain ASCII cell whose length and wide bytes show it
// cannot beat the widest so far is passed over without reading it; the others get
// a coarse vector sum (never less than the exact one), and the few that may still
// win are summed exactly. Any other cell is measured by the font. The table and
// the vector sums are checked when the font is set, and each column's widest sum
// is checked against the font; should they ever disagree, every cell is measured
// by the font.
class CellWidthMeter {
public:
    explicit CellWidthMeter(const QFont& font);

    // Takes a new font; the next WidestCell() looks at every row again.
    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    // Starts over for `columnCount` columns: the next WidestCell() looks at
    // every row of the store.
    void Reset(int columnCount);

    // Every row of the store was removed.
    void ForgetRows();

    // Takes note of the row just appended as the store's last, whose bytes
    // equal `rowText` (the caller's copy, read instead of the one just written):
    // what is learnt of the widths of its first three cells is kept, so that
    // asking for the widths seldom reads the row again.
    void NoteAppendedRow(const RowStore& store, std::string_view rowText);
    // Takes note of a row just stored at `row` in front of the last one, so
    // that the rows after it moved down by one.
    void NoteInsertedRow(const RowStore& store, std::size_t row);

    // Width in pixels of the widest cell of `column` over all rows of the store,
    // -1 when it has no rows or no such column. Rows stored since the last call
    // must have been noted (an appended row left out only costs time).
    int WidestCell(const RowStore& store, int column);

    // Width in pixels (rounded up) of the bytes as a cell shows them.
    int TextWidth(std::string_view bytes) const;

    // True while the table sums are in use (the font's widths add up).
    bool IsAdditive() const { return m_bAdditive; }
    // True when the sums run on vector instructions.
    bool SumsInVectors() const { return m_bVectorSums; }

private:
    void BuildTable();
    bool TableAgreesWithFont() const;
    bool VectorSumsAgree() const;
    void ChooseWideBytes();
    void CatchUp(const RowStore& store);
    void SeedFromSample(const RowStore& store, std::size_t first, std::size_t end);
    // How many wide bytes a row's first cell, second cell and the rest after them hold.
    // 16 bits a cell, written as one word; UNKNOWN_BOUND when not counted.
    struct RowBounds {
        std::uint64_t packed;
        std::uint32_t Cell(std::size_t c) const { return static_cast<std::uint32_t>(packed >> (16 * c)) & 0xFFFF; }
    };
    static constexpr std::uint32_t UNKNOWN_BOUND = 0xFFFF;
    RowBounds BoundsOf(const RowStore::Record& record, std::string_view text) const;

    void LookAtRow(const RowStore::Record& record, std::size_t row);
    void SumPlainRow(const RowStore::Record& record, const RowBounds* bounds);
    void MeasureMixedRow(const RowStore::Record& record);
    void SumCellIfWider(std::string_view shown, std::size_t column);
    void SumPendingCells();
    void SumExactlyIfWider(std::string_view shown, std::size_t column);
    bool SumsAgreeWithFont();
    std::uint64_t Sum(std::string_view plain) const;
    // At least Sum() of each cell, by less than 2^m_nCoarseShift sixty-fourths a
    // byte; quicker. Every cell is at least 32 bytes long.
    void CoarseSums(const std::string_view* cells, std::size_t count, std::uint64_t* sums) const;
    static bool IsPlain(std::string_view shown);

    QFont m_font;
    QFontMetricsF m_metrics;
    std::array<std::uint32_t, 256> m_advance64{};  // advances of printable ASCII and tab, 1/64 px
    // The advances of ' ' to '~' and the tab as six rows of 16 bytes, every row the
    // difference to the one before it, for vector look-ups: their low bytes, their
    // high bytes, and coarse advances (rounded up to 2^m_nCoarseShift sixty-fourths).
    std::array<unsigned char, 3 * 6 * 16> m_steps{};
    int m_nCoarseShift = 0;
    // Bytes wider than m_nNarrowAdvance64: per byte, and as bit b >> 4 of entry b & 15.
    std::uint64_t m_nNarrowAdvance64 = 0;
    std::array<unsigned char, 256> m_isWide{};
    std::array<unsigned char, 16> m_wideByLow{};
    bool m_bAdditive = false;
    bool m_bVectorSums = false;
    bool m_bBoundsOnArrival = false;
    std::uint64_t m_nMaxAdvance64 = 0;           // widest byte the table knows, 1/64 px
    std::uint64_t m_nMaxPrintableAdvance64 = 0;  // widest byte but the tab
    static constexpr std::size_t SEED_ROWS = 1024;

    int m_nColumns = 0;
    std::size_t m_nCovered = 0;                // rows looked at, from the first
    std::deque<RowBounds> m_rowBounds;         // of the first rows of the store, as they arrived
    std::vector<std::int64_t> m_bestSum;       // widest summed cell per column, 1/64 px
    std::vector<std::string> m_bestSumText;    // its bytes, to check against the font
    std::vector<bool> m_bestSumChecked;
    std::vector<int> m_bestMeasured;           // widest cell measured by the font, px
    std::vector<std::string_view> m_lastSummed;  // the last summed cell per column, in the store
    std::vector<std::string> m_lastMeasured;     // the last cell measured by the font per column
    std::vector<std::string_view> m_pending;     // long cells waiting for their coarse sums
    std::vector<std::uint32_t> m_pendingColumns;
    std::vector<std::uint64_t> m_pendingSums;
    static constexpr std::size_t PENDING_CELLS = 512;
};

}  // namespace pelkin
