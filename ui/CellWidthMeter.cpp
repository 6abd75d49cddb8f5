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
    Invalidate();
}

void CellWidthMeter::Invalidate()
{
    m_nColumns = 0;
    m_nMeasuredRows = 0;
    m_bestSum.clear();
    m_bestSumRow.clear();
    m_bestExact.clear();
}

int CellWidthMeter::TextWidth(std::string_view bytes) const
{
    return ExactWidth(bytes);
}

int CellWidthMeter::ExactWidth(std::string_view bytes) const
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
        std::int64_t sum = 0;
        for (char c : probe)
            sum += m_advance64[static_cast<unsigned char>(c)];
        if (sum != ToSixtyFourths(m_metrics.horizontalAdvance(CellText::Display(probe))))
            return false;
    }
    return true;
}

int CellWidthMeter::WidestCell(const RowStore& store, int columnCount, int column)
{
    if (columnCount != m_nColumns || store.Size() < m_nMeasuredRows) {
        Invalidate();
        m_nColumns = columnCount;
    }
    if (m_bestSum.size() != static_cast<std::size_t>(m_nColumns)) {
        m_bestSum.assign(static_cast<std::size_t>(m_nColumns), -1);
        m_bestSumRow.assign(static_cast<std::size_t>(m_nColumns), 0);
        m_bestExact.assign(static_cast<std::size_t>(m_nColumns), -1);
    }
    if (m_nMeasuredRows < store.Size()) {
        const std::size_t from = m_nMeasuredRows;
        MeasureRows(store, from, store.Size());
        m_nMeasuredRows = store.Size();
        if (m_bAdditive && !WinnersAgreeWithFont(store)) {
            // The sums were wrong for this font after all: measure everything.
            m_bAdditive = false;
            Invalidate();
            return WidestCell(store, columnCount, column);
        }
    }
    if (column < 0 || column >= m_nColumns || m_nMeasuredRows == 0)
        return -1;
    const std::size_t c = static_cast<std::size_t>(column);
    return std::max({CeilPixels(m_bestSum[c]), m_bestExact[c], 0});
}

void CellWidthMeter::MeasureRows(const RowStore& store, std::size_t from, std::size_t to)
{
    for (std::size_t row = from; row < to; ++row) {
        std::string_view rest = store.Row(row);
        for (int column = 0; column < m_nColumns; ++column) {
            const std::size_t separator = rest.find(FIELD_SEPARATOR);
            MeasureField(rest.substr(0, separator), row, column);
            if (separator == std::string_view::npos) {
                // The row's remaining cells are empty.
                for (int empty = column + 1; empty < m_nColumns; ++empty)
                    MeasureField({}, row, empty);
                break;
            }
            rest.remove_prefix(separator + 1);
        }
    }
}

void CellWidthMeter::MeasureField(std::string_view field, std::size_t row, int column)
{
    const std::size_t c = static_cast<std::size_t>(column);
    const std::string_view shown = CellText::WithoutLineFeed(field);
    if (m_bAdditive) {
        const auto* p = reinterpret_cast<const unsigned char*>(shown.data());
        const std::size_t n = shown.size();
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
        const std::int64_t sum = s0 + s1 + s2 + s3;
        if (sum < UNKNOWN) {
            if (sum > m_bestSum[c]) {
                m_bestSum[c] = sum;
                m_bestSumRow[c] = row;
            }
            return;
        }
    }
    m_bestExact[c] = std::max(m_bestExact[c], ExactWidth(field));
}

bool CellWidthMeter::WinnersAgreeWithFont(const RowStore& store) const
{
    for (std::size_t c = 0; c < m_bestSum.size(); ++c) {
        if (m_bestSum[c] <= 0)
            continue;
        const std::string_view field = store.Field(m_bestSumRow[c], c);
        if (ExactWidth(field) != CeilPixels(m_bestSum[c]))
            return false;
    }
    return true;
}

}  // namespace pelkin
