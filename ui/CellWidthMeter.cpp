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
// Each byte's index into six rows of 16 look-ups: b - ' ', with a tab in the
// place of DEL, which no plain text holds.
__attribute__((target("avx2"), always_inline)) inline __m256i RowIndex(__m256i v)
{
    const __m256i isTab = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t'));
    return _mm256_sub_epi8(_mm256_blendv_epi8(v, _mm256_set1_epi8(0x7F), isTab), _mm256_set1_epi8(' '));
}

// One byte of each byte's advance. After subtracting 16 per row, the rows at or
// below the byte's own give its low nibble and the rows above give nothing (a
// negative index reads 0); every row holds the difference to the one before it,
// so what they give adds up to the entry. Bytes below ' ' (padding) give 0.
__attribute__((target("avx2"), always_inline)) inline __m256i PlaneBytes(const __m256i* rows, __m256i index)
{
    __m256i bytes = _mm256_shuffle_epi8(rows[0], index);
    for (int row = 1; row < 6; ++row) {
        index = _mm256_sub_epi8(index, _mm256_set1_epi8(16));
        bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(rows[row], index));
    }
    return bytes;
}

template <int PLANES>
struct VectorRows {
    __m256i rows[PLANES][6];
};

template <int PLANES>
__attribute__((target("avx2"), always_inline)) inline VectorRows<PLANES> LoadRows(const unsigned char* steps)
{
    VectorRows<PLANES> rows;
    for (int plane = 0; plane < PLANES; ++plane)
        for (int row = 0; row < 6; ++row)
            rows.rows[plane][row] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 96 * plane + 16 * row)));
    return rows;
}

// Sums the advances of at least 32 plain bytes, 32 at a time, over PLANES bytes
// of look-ups (the first the lowest); the last 32 bytes are read again with
// those already counted set to 0.
template <int PLANES>
__attribute__((target("avx2"), always_inline)) inline std::uint64_t SumWithRows(const VectorRows<PLANES>& rows,
                                                                                const unsigned char* p, std::size_t n)
{
    __m256i sums[PLANES];
    for (__m256i& sum : sums)
        sum = _mm256_setzero_si256();
    const auto add = [&](__m256i v) __attribute__((target("avx2"), always_inline)) {
        const __m256i index = RowIndex(v);
        for (int plane = 0; plane < PLANES; ++plane)
            sums[plane] = _mm256_add_epi64(
                sums[plane], _mm256_sad_epu8(PlaneBytes(rows.rows[plane], index), _mm256_setzero_si256()));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    if (i < n) {
        static constexpr unsigned char KEEP[64] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32));
        const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(KEEP + (n - i)));
        add(_mm256_and_si256(last, keep));
    }
    __m256i total = sums[0];
    for (int plane = 1; plane < PLANES; ++plane)
        total = _mm256_add_epi64(total, _mm256_slli_epi64(sums[plane], 8 * plane));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
           static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

__attribute__((target("avx2"))) std::uint64_t VectorSum(const unsigned char* p, std::size_t n,
                                                        const unsigned char* steps)
{
    return SumWithRows(LoadRows<2>(steps), p, n);
}

// The coarse sums of many cells at once, each at least 32 bytes long.
__attribute__((target("avx2"))) void CoarseVectorSums(const std::string_view* cells, std::size_t count,
                                                      const unsigned char* coarseSteps, std::uint64_t* sums)
{
    const VectorRows<1> rows = LoadRows<1>(coarseSteps);
    for (std::size_t i = 0; i < count; ++i)
        sums[i] = SumWithRows(rows, reinterpret_cast<const unsigned char*>(cells[i].data()), cells[i].size());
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

    // The coarse advances: in units of 2^m_nCoarseShift sixty-fourths, rounded up, one byte each.
    m_nCoarseShift = 0;
    while (((m_nMaxAdvance64 + (std::uint64_t{1} << m_nCoarseShift) - 1) >> m_nCoarseShift) > 0xFF)
        ++m_nCoarseShift;
    const auto rowEntry = [this](std::size_t k) -> std::uint32_t {
        if (k == 0x5F)
            return m_advance64['\t'];  // in the place of DEL
        return k < 0x5F ? m_advance64[0x20 + k] : 0;
    };
    const std::uint32_t roundUp = (std::uint32_t{1} << m_nCoarseShift) - 1;
    for (std::size_t k = 0; k < 6 * 16; ++k) {
        const std::uint32_t advance = rowEntry(k);
        const std::uint32_t below = k >= 16 ? rowEntry(k - 16) : 0;
        m_steps[k] = static_cast<unsigned char>((advance & 0xFF) - (below & 0xFF));
        m_steps[96 + k] = static_cast<unsigned char>(((advance >> 8) & 0xFF) - ((below >> 8) & 0xFF));
        m_steps[192 + k] = static_cast<unsigned char>(((advance + roundUp) >> m_nCoarseShift) -
                                                      ((below + roundUp) >> m_nCoarseShift));
    }
#ifdef PELKIN_VECTOR_SUMS
    m_bVectorSums = m_nMaxAdvance64 <= 0xFFFF && __builtin_cpu_supports("avx2");
    m_bVectorSums = m_bVectorSums && VectorSumsAgree();
#else
    m_bVectorSums = false;
#endif
    m_bAdditive = TableAgreesWithFont();
}

bool CellWidthMeter::VectorSumsAgree() const
{
    // Texts of every length up to a few vectors, every plain byte among them.
    std::string probe;
    for (int a = 0x20; a < 0x7F + 0x40; ++a) {
        probe.push_back(a % 16 == 0 ? '\t' : static_cast<char>(0x20 + a % 0x5F));
        const auto* p = reinterpret_cast<const unsigned char*>(probe.data());
        const std::uint64_t exact = ScalarSum(p, probe.size(), m_advance64.data());
        std::uint64_t coarse = 0;
        const std::string_view cell = probe;
        CoarseSums(&cell, 1, &coarse);
        if (probe.size() < 32)
            continue;
        if (Sum(probe) != exact || coarse < exact || coarse - exact >= probe.size() << m_nCoarseShift)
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
        return VectorSum(p, plain.size(), m_steps.data());
#endif
    return ScalarSum(p, plain.size(), m_advance64.data());
}

void CellWidthMeter::CoarseSums(const std::string_view* cells, std::size_t count, std::uint64_t* sums) const
{
#ifdef PELKIN_VECTOR_SUMS
    if (m_bVectorSums) {
        CoarseVectorSums(cells, count, m_steps.data() + 192, sums);
        for (std::size_t i = 0; i < count; ++i)
            sums[i] <<= m_nCoarseShift;
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        sums[i] = Sum(cells[i]);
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
    SumPendingCells();
    ++m_nCovered;
}

void CellWidthMeter::CatchUp(const RowStore& store)
{
    const std::size_t first = m_nCovered;
    const std::size_t end = store.Size();
    if (first < end && m_nColumns > 0) {
        if (m_bAdditive)
            SeedFromSample(store, first, end);
        store.VisitRows(first, end, [this](std::size_t, const RowStore::Record& record) {
            LookAtRow(record);
            if (m_pending.size() >= PENDING_CELLS)
                SumPendingCells();
        });
        SumPendingCells();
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
    SumPendingCells();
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
            SumCellIfWider(record.FieldWithoutLineFeed(c), c);
    }
}

void CellWidthMeter::SumCellIfWider(std::string_view shown, std::size_t column)
{
    if (shown.size() >= 32 && m_bVectorSums) {
        // Long cells are given a quick sum first, many at once.
        m_pending.push_back(shown);
        // Its bytes are on their way from memory while more cells are looked at.
        for (std::size_t offset = 0; offset < shown.size(); offset += 64)
            __builtin_prefetch(shown.data() + offset);
        m_pendingColumns.push_back(static_cast<std::uint32_t>(column));
        return;
    }
    SumExactlyIfWider(shown, column);
}

void CellWidthMeter::SumPendingCells()
{
    // A coarse sum is never less than the exact one: it passes over most cells.
    m_pendingSums.resize(m_pending.size());
    CoarseSums(m_pending.data(), m_pending.size(), m_pendingSums.data());
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        const std::size_t column = m_pendingColumns[i];
        if (static_cast<std::int64_t>(m_pendingSums[i]) > m_bestSum[column])
            SumExactlyIfWider(m_pending[i], column);
    }
    m_pending.clear();
    m_pendingColumns.clear();
}

void CellWidthMeter::SumExactlyIfWider(std::string_view shown, std::size_t column)
{
    // The rows of one file repeat its path: a long cell like the last one adds nothing.
    if (shown.size() >= 32) {
        const std::string_view last = m_lastSummed[column];
        if (shown.size() == last.size() && shown == last && m_bestSum[column] >= 0)
            return;
        m_lastSummed[column] = shown;
    }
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
