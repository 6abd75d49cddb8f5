#include "ui/CellWidthMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PELKIN_VECTOR_SUMS 1
#endif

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

std::uint64_t ScalarSum(const unsigned char* p, std::size_t n, const std::uint32_t* advance)
{
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += advance[p[i]];
        s1 += advance[p[i + 1]];
        s2 += advance[p[i + 2]];
        s3 += advance[p[i + 3]];
    }
    for (; i < n; ++i)
        s0 += advance[p[i]];
    return s0 + s1 + s2 + s3;
}

#ifdef PELKIN_VECTOR_SUMS
// The look-up rows and running sums of VectorSum.
struct VectorSums {
    __m256i low[6], high[6];
    __m256i lowSum, highSum, tabSum;
};

// Adds the advances of 32 bytes. Byte b - ' ' indexes six rows of 16: after
// subtracting 16 per row, the rows at or below b's own give b's low nibble and
// the rows above give nothing (a negative index reads 0), so adding what each
// row gives rebuilds the advance's low and high bytes. Tabs are counted apart;
// bytes below ' ' other than tabs (the padding) add nothing.
__attribute__((target("avx2"), always_inline)) inline void AddVector(VectorSums& sums, __m256i v)
{
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i zero = _mm256_setzero_si256();
    __m256i index = _mm256_sub_epi8(v, _mm256_set1_epi8(' '));
    __m256i lowBytes = _mm256_shuffle_epi8(sums.low[0], index);
    __m256i highBytes = _mm256_shuffle_epi8(sums.high[0], index);
    for (int row = 1; row < 6; ++row) {
        index = _mm256_sub_epi8(index, sixteen);
        lowBytes = _mm256_add_epi8(lowBytes, _mm256_shuffle_epi8(sums.low[row], index));
        highBytes = _mm256_add_epi8(highBytes, _mm256_shuffle_epi8(sums.high[row], index));
    }
    const __m256i tabs = _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')), _mm256_set1_epi8(1));
    sums.lowSum = _mm256_add_epi64(sums.lowSum, _mm256_sad_epu8(lowBytes, zero));
    sums.highSum = _mm256_add_epi64(sums.highSum, _mm256_sad_epu8(highBytes, zero));
    sums.tabSum = _mm256_add_epi64(sums.tabSum, _mm256_sad_epu8(tabs, zero));
}

// Sums the advances of at least 32 plain bytes, 32 at a time; the last 32 are
// read again with the bytes already counted set to 0.
__attribute__((target("avx2"))) std::uint64_t VectorSum(const unsigned char* p, std::size_t n,
                                                        const unsigned char* lowSteps,
                                                        const unsigned char* highSteps, std::uint32_t tabAdvance)
{
    VectorSums sums;
    for (int row = 0; row < 6; ++row) {
        sums.low[row] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lowSteps + 16 * row)));
        sums.high[row] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(highSteps + 16 * row)));
    }
    sums.lowSum = sums.highSum = sums.tabSum = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        AddVector(sums, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    if (i < n) {
        static constexpr unsigned char KEEP[64] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32));
        const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(KEEP + (n - i)));
        AddVector(sums, _mm256_and_si256(last, keep));
    }
    const __m256i total = _mm256_add_epi64(
        _mm256_add_epi64(sums.lowSum, _mm256_slli_epi64(sums.highSum, 8)),
        _mm256_mul_epu32(sums.tabSum, _mm256_set1_epi64x(tabAdvance)));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
           static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}
#endif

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
    Reset(m_nColumns);
}

void CellWidthMeter::Reset(int columnCount)
{
    const std::size_t columns = static_cast<std::size_t>(std::max(columnCount, 0));
    m_nColumns = static_cast<int>(columns);
    m_nCovered = 0;
    m_bestSum.assign(columns, -1);
    m_bestSumText.assign(columns, std::string());
    m_bestSumChecked.assign(columns, true);
    m_bestMeasured.assign(columns, -1);
    m_lastSummed.assign(columns, std::string_view());
    m_lastMeasured.assign(columns, std::string());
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
    m_advance64.fill(0);
    for (int c = 0x20; c < 0x7F; ++c)
        m_advance64[static_cast<std::size_t>(c)] =
            static_cast<std::uint32_t>(std::max<std::int64_t>(ToSixtyFourths(m_metrics.horizontalAdvance(QChar(c))), 0));
    m_advance64['\t'] = CellText::TAB_WIDTH * m_advance64[' '];
    m_nMaxAdvance64 = *std::max_element(m_advance64.begin(), m_advance64.end());
    m_nMaxPrintableAdvance64 = *std::max_element(m_advance64.begin() + 0x20, m_advance64.begin() + 0x7F);

    bool fitsInSixteenBits = true;
    for (std::size_t k = 0; k < 6 * 16; ++k) {
        const std::uint32_t advance = k < 0x5F ? m_advance64[0x20 + k] : 0;
        const std::uint32_t below = k >= 16 && k - 16 < 0x5F ? m_advance64[0x20 + k - 16] : 0;
        fitsInSixteenBits = fitsInSixteenBits && advance <= 0xFFFF;
        m_lowSteps[k] = static_cast<unsigned char>((advance & 0xFF) - (below & 0xFF));
        m_highSteps[k] = static_cast<unsigned char>(((advance >> 8) & 0xFF) - ((below >> 8) & 0xFF));
    }
#ifdef PELKIN_VECTOR_SUMS
    m_bVectorSums = fitsInSixteenBits && __builtin_cpu_supports("avx2");
    m_bVectorSums = m_bVectorSums && VectorSumsAgree();
#else
    m_bVectorSums = false;
#endif
    m_bAdditive = TableAgreesWithFont();
}

bool CellWidthMeter::VectorSumsAgree() const
{
    std::string probe;
    for (int a = 0x20; a < 0x7F; ++a) {
        probe.push_back(static_cast<char>(a));
        if (a % 8 == 0)
            probe.push_back('\t');
        const auto* p = reinterpret_cast<const unsigned char*>(probe.data());
        if (Sum(probe) != ScalarSum(p, probe.size(), m_advance64.data()))
            return false;
    }
    return true;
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
        if (static_cast<std::int64_t>(Sum(probe)) != ToSixtyFourths(m_metrics.horizontalAdvance(CellText::Display(probe))))
            return false;
    }
    return true;
}

std::uint64_t CellWidthMeter::Sum(std::string_view plain) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(plain.data());
#ifdef PELKIN_VECTOR_SUMS
    if (m_bVectorSums && plain.size() >= 32)
        return VectorSum(p, plain.size(), m_lowSteps.data(), m_highSteps.data(), m_advance64['\t']);
#endif
    return ScalarSum(p, plain.size(), m_advance64.data());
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

void CellWidthMeter::NoteInsertedRow(const RowStore& store, std::size_t row)
{
    if (row >= m_nCovered)
        return;  // among the rows still to be looked at
    LookAtRow(store.At(row));
    ++m_nCovered;
}

void CellWidthMeter::CatchUp(const RowStore& store)
{
    const std::size_t first = m_nCovered;
    const std::size_t end = store.Size();
    if (first < end && m_nColumns > 0) {
        if (m_bAdditive)
            SeedFromSample(store, first, end);
        store.VisitRows(first, end, [this](std::size_t, const RowStore::Record& record) { LookAtRow(record); });
    }
    m_nCovered = end;
}

void CellWidthMeter::SeedFromSample(const RowStore& store, std::size_t first, std::size_t end)
{
    // Rows spread over the whole range, the last ones among them, are looked at
    // first: the widths they give let most other cells be passed over, in
    // whatever order the rows came.
    const std::size_t count = end - first;
    const std::size_t step = std::max<std::size_t>(count / SEED_ROWS, 1);
    for (std::size_t row = end; row > first;) {
        row -= std::min(step, row - first);
        LookAtRow(store.At(row));
    }
}

void CellWidthMeter::LookAtRow(const RowStore::Record& record)
{
    if (m_bAdditive && record.IsPlainAscii())
        SumPlainRow(record);
    else
        MeasureMixedRow(record);
}

void CellWidthMeter::SumPlainRow(const RowStore::Record& record)
{
    // A plain cell is at most as wide as its length times the widest byte.
    const std::uint64_t widest = record.HasTab() ? m_nMaxAdvance64 : m_nMaxPrintableAdvance64;
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_nColumns); ++c) {
        const auto bound = static_cast<std::int64_t>(record.FieldLengthBound(c) * widest);
        if (bound > m_bestSum[c])
            SumCellIfWider(CellText::WithoutLineFeed(record.Field(c)), c);
    }
}

void CellWidthMeter::SumCellIfWider(std::string_view shown, std::size_t column)
{
    // The rows of one file repeat its path: a cell like the last one adds nothing.
    const std::string_view last = m_lastSummed[column];
    if (shown.size() == last.size() && shown == last && m_bestSum[column] >= 0)
        return;
    m_lastSummed[column] = shown;
    const auto sum = static_cast<std::int64_t>(Sum(shown));
    if (sum > m_bestSum[column]) {
        m_bestSum[column] = sum;
        m_bestSumText[column].assign(shown);
        m_bestSumChecked[column] = false;
    }
}

void CellWidthMeter::MeasureMixedRow(const RowStore::Record& record)
{
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_nColumns); ++c) {
        const std::string_view field = record.Field(c);
        const std::string_view shown = CellText::WithoutLineFeed(field);
        if (m_bAdditive && IsPlain(shown)) {
            if (static_cast<std::int64_t>(shown.size() * m_nMaxAdvance64) > m_bestSum[c])
                SumCellIfWider(shown, c);
            continue;
        }
        // Rows of one file share their path: measure a repeated cell once.
        if (m_bestMeasured[c] >= 0 && field == m_lastMeasured[c])
            continue;
        m_lastMeasured[c].assign(field);
        m_bestMeasured[c] = std::max(m_bestMeasured[c], TextWidth(field));
    }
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
    CatchUp(store);
    if (m_bAdditive && !SumsAgreeWithFont()) {
        // The sums were wrong for this font after all: measure every cell by the font.
        m_bAdditive = false;
        Reset(m_nColumns);
        CatchUp(store);
    }
    if (column < 0 || column >= m_nColumns || store.Size() == 0)
        return -1;
    const std::size_t c = static_cast<std::size_t>(column);
    return std::max({CeilPixels(m_bestSum[c]), m_bestMeasured[c], 0});
}

}  // namespace pelkin
