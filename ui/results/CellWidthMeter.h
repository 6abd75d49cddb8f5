// Speed: widths are summed from a table while each row is in the cache, so sizing a million rows reads none of them.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/Vectorization.h"
#include "ui/results/RowStore.h"

namespace pelkin {

// Knows the widest cell of each column of the result list, exactly as the font
// measures each cell, without asking the font about a million cells. The list's
// font has kerning and optional shaping switched off, so printable ASCII text is
// as wide as the sum of its characters' advances, taken from a table that is
// checked against the font whenever the font is set; any other cell is measured
// by the font. Each row is looked at as it is stored, while its bytes are still in
// the cache, so that sizing the columns reads no row again; a cell too short to
// beat the widest so far is not summed, and a file's path is looked at once for
// all its rows. Each column's widest sum is checked against the font too; should
// they ever disagree, every cell is measured by the font.
class CellWidthMeter {
public:
    // The plain check runs at `width`, or the widest this machine has when that is narrower.
    explicit CellWidthMeter(const QFont& font, VectorWidth width = WidestVectorWidth());

    // How many threads WidestCell() may look at every row on (the rows' widths
    // were not noted as they came): 1, the default, looks on this thread alone.
    // Cells the table cannot sum are measured by the font on this thread all the same.
    void SetThreads(int threads) { m_nThreads = threads < 1 ? 1 : threads; }

    // Takes a new font; the next WidestCell() looks at every row again.
    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    // Starts over for `columnCount` columns: the next WidestCell() looks at every row.
    void Reset(int columnCount);

    // Every row of the store was removed.
    void ForgetRows() { Reset(m_nColumns); }

    // Takes note of the row just stored at `row` (appended or inserted), which
    // then needs no look when the widths are asked for.
    void NoteRow(const RowStore& store, std::size_t row);

    // Width in pixels of the widest cell of `column` over all rows of the store,
    // -1 when it has no rows or no such column.
    int WidestCell(const RowStore& store, int column);

    // Width in pixels (rounded up) of the bytes as a cell shows them, by the font.
    int TextWidth(std::string_view bytes) const;

    // True while the table sums are in use (the font's widths add up).
    bool IsAdditive() const { return m_bAdditive; }

private:
    // Widest cells so far of one column.
    struct Widest {
        std::int64_t sum = -1;      // widest table sum, 1/64 px
        std::string sumText;        // its bytes, to check against the font
        bool sumChecked = true;
        int measured = -1;          // widest cell measured by the font, px
    };

    // Cells that only the font can measure, left for this thread: column and bytes.
    // Null where they are measured at once.
    using Unmeasured = std::vector<std::pair<std::size_t, std::string_view>>;
    // A thread that looks at fewer rows than this costs more than it saves.
    static constexpr std::size_t ROWS_A_THREAD = 16 * 1024;

    void BuildTable();
    bool TableAgreesWithFont() const;
    void LookAtEveryRow(const RowStore& store);
    // The same on several threads; false (nothing changed) when they could not look.
    bool LookAtEveryRowOnThreads(const RowStore& store, std::size_t threads);
    void LookAtNewFirstFields(const RowStore& store);
    void LookAtFirstFields(const RowStore& store, std::size_t from, std::size_t to, std::vector<Widest>& widest,
                           Unmeasured* unmeasured) const;
    void LookAtRows(const RowStore& store, std::size_t from, std::size_t to, std::vector<Widest>& widest,
                    Unmeasured* unmeasured) const;
    void LookAtRow(const RowStore& store, std::size_t row, std::vector<Widest>& widest, Unmeasured* unmeasured) const;
    void LookAtLastCell(std::string_view rest, std::size_t column, Widest& widest, Unmeasured* unmeasured) const;
    void LookAtCell(std::string_view cell, std::size_t column, Widest& widest, Unmeasured* unmeasured) const;
    static void KeepWidest(Widest& into, const Widest& part);
    // What a cell's bytes are: only bytes the table knows (printable ASCII and
    // tabs)? A tab among them? Digits only (a line number)?
    struct ByteKinds {
        bool plain;
        bool tab;
        bool digits;
    };
    ByteKinds KindsOf(std::string_view shown) const;
#if PELKIN_X86_VECTORS
    static ByteKinds KindsOfSixteens(std::string_view shown);  // at least 16 bytes
#endif
    // The widest byte a plain cell of these kinds can hold, 1/64 px.
    std::uint64_t WidestByte(const ByteKinds& kinds) const;
    void SumIfWider(std::string_view plain, const ByteKinds& kinds, Widest& widest) const;
    void KeepIfWider(std::string_view plain, Widest& widest) const;
    std::int64_t Sum(std::string_view plain) const;
    bool SumsAgreeWithFont();

    QFont m_font;
    QFontMetricsF m_metrics;
    const VectorWidth m_width;  // of the plain check: plain, or sixteen bytes a step
    std::array<std::uint32_t, 256> m_advance64{};  // of printable ASCII and the tab, 1/64 px
    std::uint64_t m_nMaxAdvance64 = 0;           // widest byte the table knows
    std::uint64_t m_nMaxPrintableAdvance64 = 0;  // the same but the tab
    std::uint64_t m_nMaxDigitAdvance64 = 0;      // widest digit
    bool m_bAdditive = false;

    int m_nColumns = 0;
    std::vector<Widest> m_widest;  // per column
    std::size_t m_nRowsSeen = 0;   // rows looked at; all of the store's unless a row went unnoted
    std::size_t m_nFirstFieldsSeen = 0;
    int m_nThreads = 1;
};

}  // namespace pelkin
