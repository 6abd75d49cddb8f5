#include "ui/CellWidthMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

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
// From KEEP_LAST + k on, 32 bytes that keep the last k bytes of a vector.
constexpr unsigned char KEEP_LAST[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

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
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32));
        const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(KEEP_LAST + (n - i)));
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

// Bits of a 32-byte vector's positions from `from` on (clamped to 0..32).
inline std::uint32_t PositionsFrom(std::int64_t from)
{
    if (from <= 0)
        return ~std::uint32_t{0};
    return from >= 32 ? 0 : ~std::uint32_t{0} << from;
}

// Counts the wide bytes of a row of at least 32 bytes before `first`, between
// `first` and `second`, and after `second`. A byte b below 0x80 is wide when bit
// b >> 4 of wideByLow[b & 15] is set; no byte from 0x80 on is.
__attribute__((target("avx2,popcnt"))) void CountWideBytes(const unsigned char* p, std::size_t n, std::size_t first,
                                                            std::size_t second, const unsigned char* wideByLow,
                                                            std::uint32_t* counts)
{
    const __m256i bitsByLow = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wideByLow)));
    const __m256i bitOfHigh = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, static_cast<char>(128), 0, 0, 0, 0, 0, 0, 0, 0,
                                               1, 2, 4, 8, 16, 32, 64, static_cast<char>(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::uint32_t total = 0, before = 0, after = 0;
    const auto count = [&](std::size_t at, std::uint32_t keep) __attribute__((target("avx2,popcnt"), always_inline)) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
        const __m256i rowBits = _mm256_shuffle_epi8(bitsByLow, _mm256_and_si256(v, nibble));
        const __m256i highBit = _mm256_shuffle_epi8(bitOfHigh, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        const __m256i narrow = _mm256_cmpeq_epi8(_mm256_and_si256(rowBits, highBit), _mm256_setzero_si256());
        const std::uint32_t wide = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(narrow)) & keep;
        const auto offset = static_cast<std::int64_t>(at);
        total += static_cast<std::uint32_t>(__builtin_popcount(wide));
        before += static_cast<std::uint32_t>(
            __builtin_popcount(wide & ~PositionsFrom(static_cast<std::int64_t>(first) - offset)));
        after += static_cast<std::uint32_t>(
            __builtin_popcount(wide & PositionsFrom(static_cast<std::int64_t>(second) + 1 - offset)));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        count(i, ~std::uint32_t{0});
    if (i < n)
        count(n - 32, ~std::uint32_t{0} << (32 - (n - i)));
    counts[0] = before;
    counts[2] = after;
    counts[1] = total - before - after;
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
    std::deque<RowBounds>().swap(m_rowBounds);  // made for the old font
    Reset(m_nColumns);
}

void CellWidthMeter::ForgetRows()
{
    std::deque<RowBounds>().swap(m_rowBounds);
    Reset(m_nColumns);
}

void CellWidthMeter::NoteAppendedRow(const RowStore& store, std::string_view rowText)
{
    // Rows that arrive after a gap are looked at by their bytes when asked.
    const std::size_t row = store.Size() - 1;
    if (m_bBoundsOnArrival && m_rowBounds.size() == row)
        m_rowBounds.push_back(BoundsOf(store.At(row), rowText));
}

CellWidthMeter::RowBounds CellWidthMeter::BoundsOf(const RowStore::Record& record, std::string_view text) const
{
    constexpr RowBounds unknown{0xFFFF'FFFF'FFFFull};
    const std::size_t first = record.SeparatorOffset(0);
    const std::size_t second = record.SeparatorOffset(1);
    if (!m_bBoundsOnArrival || !record.IsPlainAscii() || first == std::string_view::npos ||
        second == std::string_view::npos)
        return unknown;
    // The first cell, the second, and all after the second separator (the third and any later ones).
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t counts[3] = {};
#ifdef PELKIN_VECTOR_SUMS
    if (text.size() >= 32) {
        CountWideBytes(bytes, text.size(), first, second, m_wideByLow.data(), counts);
    } else
#endif
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            counts[i < first ? 0 : i <= second ? 1 : 2] += m_isWide[bytes[i]];
    }
    std::uint64_t packed = 0;
    for (std::size_t k = 0; k < 3; ++k)
        packed |= std::uint64_t{std::min(counts[k], UNKNOWN_BOUND)} << (16 * k);
    return RowBounds{packed};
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
    ChooseWideBytes();
#ifdef PELKIN_VECTOR_SUMS
    m_bVectorSums = m_nMaxAdvance64 <= 0xFFFF && __builtin_cpu_supports("avx2");
    m_bVectorSums = m_bVectorSums && VectorSumsAgree();
#else
    m_bVectorSums = false;
#endif
    m_bAdditive = TableAgreesWithFont();
#ifdef PELKIN_VECTOR_SUMS
    m_bBoundsOnArrival = m_bAdditive && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
    m_bBoundsOnArrival = false;
#endif
}

void CellWidthMeter::ChooseWideBytes()
{
    // Digits and all lowercase letters but the two widest are narrow, and every
    // byte at most as wide as they are: the bytes of most paths, numbers and code.
    std::vector<std::uint32_t> lowercase(m_advance64.begin() + 'a', m_advance64.begin() + 'z' + 1);
    std::sort(lowercase.begin(), lowercase.end());
    m_nNarrowAdvance64 = std::max(lowercase[lowercase.size() - 3],
                                  *std::max_element(m_advance64.begin() + '0', m_advance64.begin() + '9' + 1));
    m_isWide.fill(0);
    m_wideByLow.fill(0);
    for (std::size_t b = 0; b < 0x80; ++b) {
        const bool plain = b == '\t' || (b >= 0x20 && b < 0x7F);
        if (plain && m_advance64[b] > m_nNarrowAdvance64) {
            m_isWide[b] = 1;
            m_wideByLow[b & 15] = static_cast<unsigned char>(m_wideByLow[b & 15] | (1u << (b >> 4)));
        }
    }
}

bool CellWidthMeter::VectorSumsAgree() const
{
    // Texts of every length from one vector to a few, every plain byte among them.
    std::string probe;
    for (int a = 0x20; a < 0x7F + 0x40; ++a) {
        probe.push_back(a % 16 == 0 ? '\t' : static_cast<char>(0x20 + a % 0x5F));
        if (probe.size() < 32)
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(probe.data());
        const std::uint64_t exact = ScalarSum(p, probe.size(), m_advance64.data());
        std::uint64_t coarse = 0;
        const std::string_view cell = probe;
        CoarseSums(&cell, 1, &coarse);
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
    if (row < m_rowBounds.size())
        m_rowBounds.insert(m_rowBounds.begin() + static_cast<std::ptrdiff_t>(row), BoundsOf(store.At(row), store.At(row).Text()));
    if (row >= m_nCovered)
        return;  // among the rows still to be looked at
    LookAtRow(store.At(row), row);
    SumPendingCells();
    ++m_nCovered;
}

void CellWidthMeter::CatchUp(const RowStore& store)
{
    const std::size_t first = m_nCovered;
    const std::size_t end = store.Size();
    if (m_rowBounds.size() > end)
        std::deque<RowBounds>().swap(m_rowBounds);  // cannot be this store's any more
    if (first < end && m_nColumns > 0) {
        if (m_bAdditive)
            SeedFromSample(store, first, end);
        store.VisitRows(first, end, [this](std::size_t row, const RowStore::Record& record) {
            LookAtRow(record, row);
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
        LookAtRow(store.At(row), row);
    }
    SumPendingCells();
}

void CellWidthMeter::LookAtRow(const RowStore::Record& record, std::size_t row)
{
    if (m_bAdditive && record.IsPlainAscii())
        SumPlainRow(record, row < m_rowBounds.size() ? &m_rowBounds[row] : nullptr);
    else
        MeasureMixedRow(record);
}

void CellWidthMeter::SumPlainRow(const RowStore::Record& record, const RowBounds* bounds)
{
    // A plain cell is at most as wide as its length times the widest byte; with
    // its wide bytes counted as it arrived, its other bytes count as narrow.
    const std::uint64_t widest = record.HasTab() ? m_nMaxAdvance64 : m_nMaxPrintableAdvance64;
    for (std::size_t c = 0; c < static_cast<std::size_t>(m_nColumns); ++c) {
        const std::uint64_t length = record.FieldLengthBound(c);
        std::uint64_t bound = length * widest;
        if (bounds != nullptr && c < 3 && bounds->Cell(c) != UNKNOWN_BOUND) {
            const std::uint64_t wide = std::min<std::uint64_t>(bounds->Cell(c), length);
            bound = std::min(bound, length * m_nNarrowAdvance64 + wide * (widest - std::min(widest, m_nNarrowAdvance64)));
        }
        if (static_cast<std::int64_t>(bound) > m_bestSum[c])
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
        m_bBoundsOnArrival = false;
        Reset(m_nColumns);
        CatchUp(store);
    }
    if (column < 0 || column >= m_nColumns || store.Size() == 0)
        return -1;
    const std::size_t c = static_cast<std::size_t>(column);
    return std::max({CeilPixels(m_bestSum[c]), m_bestMeasured[c], 0});
}

}  // namespace pelkin
