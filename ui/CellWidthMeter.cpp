#include "ui/CellWidthMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "search/RowSink.h"
#include "ui/CellText.h"
#include "ui/RowStore.h"

namespace pelkin {

namespace {

std::int64_t ToSixtyFourths(qreal pixels)
{
    return static_cast<std::int64_t>(std::llround(pixels * 64.0));
}

int CeilPixels(std::int64_t sixtyFourths)
{
    return static_cast<int>((sixtyFourths + 63) >> 6);
}

// The field starting at `text` up to the next separator; `rest` is what follows it.
std::string_view NextField(std::string_view& rest, bool& last)
{
    const void* separator = std::memchr(rest.data(), FIELD_SEPARATOR, rest.size());
    if (separator == nullptr) {
        last = true;
        return rest;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(separator) - rest.data());
    const std::string_view field = rest.substr(0, length);
    rest.remove_prefix(length + 1);
    last = false;
    return field;
}

}  // namespace

CellWidthMeter::CellWidthMeter(const QFont& font)
    : m_font(font), m_metrics(font)
{
    BuildTable();
}

void CellWidthMeter::SetFont(const QFont& font)
{
    m_font = font;
    m_metrics = QFontMetricsF(font);
    BuildTable();
    Reset(m_nColumns, false);
}

void CellWidthMeter::Reset(int columnCount, bool storeIsEmpty)
{
    const std::size_t columns = static_cast<std::size_t>(std::max(columnCount, 0));
    m_nColumns = static_cast<int>(columns);
    m_bCurrent = storeIsEmpty;
    m_bHasRows = false;
    m_bestSum.assign(columns, -1);
    m_bestSumText.assign(columns, std::string());
    m_bestSumChecked.assign(columns, true);
    m_bestMeasured.assign(columns, -1);
    m_lastSummed.assign(columns, std::string_view());
    std::vector<std::uint32_t>().swap(m_leftOverRows);
}

int CellWidthMeter::TextWidth(std::string_view bytes) const
{
    const QString text = CellText::Display(bytes);
    if (text.isEmpty())
        return 0;
    return static_cast<int>(std::ceil(m_metrics.horizontalAdvance(text)));
}

void CellWidthMeter::BuildTable()
{
    m_advance64.fill(UNKNOWN);
    for (int c = 0x20; c < 0x7F; ++c)
        m_advance64[static_cast<std::size_t>(c)] = ToSixtyFourths(m_metrics.horizontalAdvance(QChar(c)));
    m_advance64['\t'] = CellText::TAB_WIDTH * m_advance64[' '];
    m_nMaxAdvance64 = 0;
    for (std::int64_t advance : m_advance64)
        if (advance < UNKNOWN)
            m_nMaxAdvance64 = std::max(m_nMaxAdvance64, advance);
    m_pairAdvance64.assign(std::size_t{1} << 16, PAIR_UNKNOWN);
    for (std::size_t first = 0; first < 256; ++first) {
        for (std::size_t second = 0; second < 256; ++second) {
            if (m_advance64[first] < UNKNOWN && m_advance64[second] < UNKNOWN)
                m_pairAdvance64[first | (second << 8)] =
                    static_cast<std::uint32_t>(m_advance64[first] + m_advance64[second]);
        }
    }
    m_bAdditive = TableAgreesWithFont();
}

bool CellWidthMeter::TableAgreesWithFont() const
{
    // Every printable character next to every other, both ways round: kerning or
    // ligatures would show as a difference between the sum and the font's width.
    std::string probe;
    for (int a = 0x20; a < 0x7F; ++a) {
        probe.clear();
        for (int b = 0x20; b < 0x7F; ++b) {
            probe.push_back(static_cast<char>(a));
            probe.push_back(static_cast<char>(b));
        }
        probe.push_back(static_cast<char>(a));
        probe.append("\tx");
        if (Sum(probe) != ToSixtyFourths(m_metrics.horizontalAdvance(CellText::Display(probe))))
            return false;
    }
    return true;
}

std::int64_t CellWidthMeter::Sum(std::string_view shown) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(shown.data());
    const std::size_t n = shown.size();
    if (n <= PAIR_SUM_LIMIT && !m_pairAdvance64.empty()) {
        // Two bytes per look-up; an unknown byte sets the top bit of one of the sums.
        const std::uint32_t* pairs = m_pairAdvance64.data();
        std::uint64_t s0 = 0, s1 = 0;
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            s0 += pairs[p[i] | (p[i + 1] << 8)];
            s1 += pairs[p[i + 2] | (p[i + 3] << 8)];
        }
        std::int64_t rest = 0;
        for (; i < n; ++i)
            rest += m_advance64[p[i]];
        if ((s0 | s1) >= PAIR_UNKNOWN)
            return UNKNOWN;
        return static_cast<std::int64_t>(s0 + s1) + rest;
    }
    std::int64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += m_advance64[p[i]];
        s1 += m_advance64[p[i + 1]];
        s2 += m_advance64[p[i + 2]];
        s3 += m_advance64[p[i + 3]];
    }
    for (; i < n; ++i)
        s0 += m_advance64[p[i]];
    return s0 + s1 + s2 + s3;
}

void CellWidthMeter::NoteRow(std::string_view rowText, std::size_t row, bool inserted)
{
    if (!m_bCurrent)
        return;
    if (inserted) {
        auto moved = std::lower_bound(m_leftOverRows.begin(), m_leftOverRows.end(), row);
        for (; moved != m_leftOverRows.end(); ++moved)
            ++*moved;
    }
    MeasureRow(rowText, row);
}

void CellWidthMeter::MeasureRow(std::string_view rowText, std::size_t row)
{
    bool leftOver = false;
    bool last = false;
    std::string_view rest = rowText;
    for (int column = 0; column < m_nColumns; ++column) {
        const std::string_view field = last ? std::string_view() : NextField(rest, last);
        if (!SumCell(field, column))
            leftOver = true;
    }
    m_bHasRows = true;
    if (!leftOver)
        return;
    // Kept in row order, so that a row inserted in front can move the later ones down.
    const auto at = std::lower_bound(m_leftOverRows.begin(), m_leftOverRows.end(), row);
    if (at == m_leftOverRows.end() || *at != row)
        m_leftOverRows.insert(at, static_cast<std::uint32_t>(row));
}

bool CellWidthMeter::IsPlain(std::string_view shown)
{
    // Printable ASCII and tabs only: the bytes that the table knows. Written to vectorise.
    unsigned char unknown = 0;
    for (char byte : shown) {
        const auto b = static_cast<unsigned char>(byte);
        unknown |= static_cast<unsigned char>(static_cast<unsigned char>(b - 0x20) > 0x5E) &
                   static_cast<unsigned char>(b != '\t');
    }
    return unknown == 0;
}

bool CellWidthMeter::SumCell(std::string_view field, int column)
{
    if (!m_bAdditive)
        return false;
    const std::size_t c = static_cast<std::size_t>(column);
    // The rows of one file repeat its path: a cell like the last one adds nothing.
    if (field.size() == m_lastSummed[c].size() && field == m_lastSummed[c])
        return true;
    const std::string_view shown = CellText::WithoutLineFeed(field);
    // A plain cell is at most as wide as its length times the widest byte:
    // one that cannot beat the widest so far needs no sum.
    if (static_cast<std::int64_t>(shown.size()) * m_nMaxAdvance64 <= m_bestSum[c] &&
        shown.size() < (std::size_t{1} << 24)) {
        if (!IsPlain(shown))
            return false;
        m_lastSummed[c] = field;
        return true;
    }
    const std::int64_t sum = Sum(shown);
    if (sum >= UNKNOWN)
        return false;
    m_lastSummed[c] = field;
    if (sum > m_bestSum[c]) {
        m_bestSum[c] = sum;
        m_bestSumText[c].assign(field);
        m_bestSumChecked[c] = false;
    }
    return true;
}

void CellWidthMeter::MeasureAll(const RowStore& store)
{
    Reset(m_nColumns, true);
    for (std::size_t row = 0; row < store.Size(); ++row)
        MeasureRow(store.Row(row), row);
}

void CellWidthMeter::MeasureLeftOverCells(const RowStore& store)
{
    // Rows of one file share their path: measure a repeated cell once.
    std::vector<std::string> previous(static_cast<std::size_t>(m_nColumns));
    for (std::uint32_t row : m_leftOverRows) {
        std::string_view rest = store.Row(row);
        bool last = false;
        for (int column = 0; column < m_nColumns; ++column) {
            const std::string_view field = last ? std::string_view() : NextField(rest, last);
            const std::size_t c = static_cast<std::size_t>(column);
            if ((m_bAdditive && Sum(CellText::WithoutLineFeed(field)) < UNKNOWN) || field == previous[c])
                continue;
            previous[c].assign(field);
            m_bestMeasured[c] = std::max(m_bestMeasured[c], TextWidth(field));
        }
    }
    std::vector<std::uint32_t>().swap(m_leftOverRows);
}

bool CellWidthMeter::SumsAgreeWithFont()
{
    for (std::size_t c = 0; c < m_bestSum.size(); ++c) {
        if (m_bestSumChecked[c] || m_bestSum[c] <= 0)
            continue;
        if (TextWidth(m_bestSumText[c]) != CeilPixels(m_bestSum[c]))
            return false;
        m_bestSumChecked[c] = true;
    }
    return true;
}

int CellWidthMeter::WidestCell(const RowStore& store, int column)
{
    if (!m_bCurrent)
        MeasureAll(store);
    if (m_bAdditive && !SumsAgreeWithFont()) {
        // The sums were wrong for this font after all: measure every cell by the font.
        m_bAdditive = false;
        MeasureAll(store);
    }
    MeasureLeftOverCells(store);
    if (column < 0 || column >= m_nColumns || !m_bHasRows || store.Size() == 0)
        return -1;
    const std::size_t c = static_cast<std::size_t>(column);
    return std::max({CeilPixels(m_bestSum[c]), m_bestMeasured[c], 0});
}

}  // namespace pelkin
