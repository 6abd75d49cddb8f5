// Speed: plain check sixteen bytes a step, length bound, then a table sum eight bytes a load; the font measures only what the table cannot.
#include "ui/results/CellWidthMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "search/RowSink.h"
#include "ui/results/CellText.h"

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

#if PELKIN_X86_VECTORS
// Sixteen bytes as one value (SSE2, which every x86-64 processor has).
using Bytes16 = unsigned char __attribute__((vector_size(16)));
#endif

}  // namespace

[[gnu::always_inline]] inline CellWidthMeter::ByteKinds CellWidthMeter::KindsOf(std::string_view shown) const
{
#if PELKIN_X86_VECTORS
    if (m_width != VectorWidth::Plain && shown.size() >= 16)
        return KindsOfSixteens(shown);
#endif
    unsigned char unknown = 0, tab = 0, notDigit = 0;
    for (char byte : shown) {
        const auto b = static_cast<unsigned char>(byte);
        const auto isTab = static_cast<unsigned char>(b == '\t');
        unknown |= static_cast<unsigned char>(static_cast<unsigned char>(b - 0x20) > 0x5E) & static_cast<unsigned char>(!isTab);
        tab |= isTab;
        notDigit |= static_cast<unsigned char>(static_cast<unsigned char>(b - '0') > 9);
    }
    return {unknown == 0, tab != 0, notDigit == 0};
}

#if PELKIN_X86_VECTORS
CellWidthMeter::ByteKinds CellWidthMeter::KindsOfSixteens(std::string_view shown)
{
    // The same, sixteen bytes a step; the last sixteen are looked at again, which
    // changes nothing, instead of byte by byte.
    Bytes16 unknown{}, tab{}, notDigit{};
    const auto look = [&](const char* at) {
        Bytes16 b;
        std::memcpy(&b, at, sizeof b);
        const auto isTab = reinterpret_cast<Bytes16>(b == '\t');
        unknown |= reinterpret_cast<Bytes16>(static_cast<Bytes16>(b - 0x20) > 0x5E) & ~isTab;
        tab |= isTab;
        notDigit |= reinterpret_cast<Bytes16>(static_cast<Bytes16>(b - '0') > 9);
    };
    const std::size_t n = shown.size();
    std::size_t i = 0;
    for (; i + sizeof(Bytes16) <= n; i += sizeof(Bytes16))
        look(shown.data() + i);
    if (i < n)
        look(shown.data() + n - sizeof(Bytes16));
    const auto any = [](Bytes16 v) {
        std::uint64_t halves[2];
        std::memcpy(halves, &v, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    };
    return {!any(unknown), any(tab), !any(notDigit)};
}
#endif

CellWidthMeter::CellWidthMeter(const QFont& font, VectorWidth width)
    : m_font(font), m_metrics(font), m_width(RunnableVectorWidth(width))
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
    m_nColumns = std::max(columnCount, 0);
    m_widest.assign(static_cast<std::size_t>(m_nColumns), Widest{});
    m_nRowsSeen = 0;
    m_nFirstFieldsSeen = 0;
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
    m_nMaxPrintableAdvance64 = *std::max_element(m_advance64.begin(), m_advance64.end());
    m_nMaxDigitAdvance64 = *std::max_element(m_advance64.begin() + '0', m_advance64.begin() + '9' + 1);
    m_advance64['\t'] = CellText::TAB_WIDTH * m_advance64[' '];
    m_nMaxAdvance64 = std::max<std::uint64_t>(m_nMaxPrintableAdvance64, m_advance64['\t']);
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

std::int64_t CellWidthMeter::Sum(std::string_view plain) const
{
    // Eight bytes a load, and four sums at once, so that the table look-ups do not
    // wait on each other.
    const char* p = plain.data();
    const std::size_t n = plain.size();
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p + i, sizeof bytes);
        s0 += m_advance64[bytes & 0xFF] + m_advance64[(bytes >> 32) & 0xFF];
        s1 += m_advance64[(bytes >> 8) & 0xFF] + m_advance64[(bytes >> 40) & 0xFF];
        s2 += m_advance64[(bytes >> 16) & 0xFF] + m_advance64[(bytes >> 48) & 0xFF];
        s3 += m_advance64[(bytes >> 24) & 0xFF] + m_advance64[bytes >> 56];
    }
    for (; i < n; ++i)
        s0 += m_advance64[static_cast<unsigned char>(p[i])];
    return static_cast<std::int64_t>(s0 + s1 + s2 + s3);
}

[[gnu::always_inline]] inline void CellWidthMeter::LookAtLastCell(std::string_view rest, std::size_t column,
                                                                   Widest& widest, Unmeasured* unmeasured) const
{
    // A plain rest holds no separator: all of it is the cell, found without a search.
    const std::string_view shown = CellText::WithoutLineFeed(rest);
    const ByteKinds kinds = KindsOf(shown);
    if (m_bAdditive && kinds.plain)
        SumIfWider(shown, kinds, widest);
    else
        LookAtCell(rest.substr(0, rest.find(FIELD_SEPARATOR)), column, widest, unmeasured);
}

[[gnu::always_inline]] inline void CellWidthMeter::LookAtCell(std::string_view cell, std::size_t column,
                                                               Widest& widest, Unmeasured* unmeasured) const
{
    const std::string_view shown = CellText::WithoutLineFeed(cell);
    const ByteKinds kinds = KindsOf(shown);
    if (m_bAdditive && kinds.plain)
        SumIfWider(shown, kinds, widest);
    else if (shown.empty())
        return;
    else if (unmeasured != nullptr)
        unmeasured->emplace_back(column, cell);
    else
        widest.measured = std::max(widest.measured, TextWidth(cell));
}

[[gnu::always_inline]] inline std::uint64_t CellWidthMeter::WidestByte(const ByteKinds& kinds) const
{
    if (kinds.digits)
        return m_nMaxDigitAdvance64;
    return kinds.tab ? m_nMaxAdvance64 : m_nMaxPrintableAdvance64;
}

[[gnu::always_inline]] inline void CellWidthMeter::SumIfWider(std::string_view plain, const ByteKinds& kinds,
                                                               Widest& widest) const
{
    // A cell that cannot beat the widest so far, with every byte as wide as it can be, is not summed.
    const std::int64_t toBeat = std::max<std::int64_t>(widest.sum, std::int64_t{widest.measured} * 64);
    if (static_cast<std::int64_t>(plain.size() * WidestByte(kinds)) > toBeat)
        KeepIfWider(plain, widest);
}

void CellWidthMeter::NoteRow(const RowStore& store, std::size_t row)
{
    if (m_nRowsSeen + 1 != store.Size())
        return;  // rows not looked at yet: every row is, when the widths are asked for
    if (m_nFirstFieldsSeen != store.FirstFieldCount())
        LookAtNewFirstFields(store);
    LookAtRow(store, row, m_widest, nullptr);
    ++m_nRowsSeen;
}

void CellWidthMeter::LookAtEveryRow(const RowStore& store)
{
    Reset(m_nColumns);
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(m_nThreads), store.Size() / ROWS_A_THREAD);
    if (threads < 2 || !m_bAdditive || !LookAtEveryRowOnThreads(store, threads)) {
        LookAtNewFirstFields(store);
        LookAtRows(store, 0, store.Size(), m_widest, nullptr);
    }
    m_nRowsSeen = store.Size();
    m_nFirstFieldsSeen = store.FirstFieldCount();
}

bool CellWidthMeter::LookAtEveryRowOnThreads(const RowStore& store, std::size_t threads)
{
    // Each thread looks at a share of the rows and of the first fields, in a tally of
    // its own; the widest of each column is the widest of the tallies. The store does
    // not change meanwhile: this thread waits for them.
    struct Share {
        std::vector<Widest> widest;
        Unmeasured unmeasured;
        bool done = false;
    };
    std::vector<Share> shares(threads);
    const auto look = [&](std::size_t k) {
        Share& share = shares[k];
        try {
            share.widest.assign(m_widest.size(), Widest{});
            const std::size_t rows = store.Size(), firsts = store.FirstFieldCount();
            if (!share.widest.empty())
                LookAtFirstFields(store, firsts * k / threads, firsts * (k + 1) / threads, share.widest, &share.unmeasured);
            LookAtRows(store, rows * k / threads, rows * (k + 1) / threads, share.widest, &share.unmeasured);
            share.done = true;
        } catch (...) {
            // Out of memory: every row is looked at again on this thread.
        }
    };
    std::vector<std::thread> running;
    try {
        for (std::size_t k = 1; k < threads; ++k)
            running.emplace_back(look, k);
    } catch (const std::system_error&) {
        // Fewer threads: this one looks at the shares of those that did not start.
    }
    for (std::size_t k = running.size() + 1; k < threads; ++k)
        look(k);
    look(0);
    for (std::thread& thread : running)
        thread.join();
    for (const Share& share : shares) {
        if (!share.done)
            return false;
    }
    for (const Share& share : shares) {
        for (std::size_t c = 0; c < m_widest.size(); ++c)
            KeepWidest(m_widest[c], share.widest[c]);
        for (const auto& [column, cell] : share.unmeasured)
            m_widest[column].measured = std::max(m_widest[column].measured, TextWidth(cell));
    }
    return true;
}

void CellWidthMeter::KeepWidest(Widest& into, const Widest& part)
{
    if (part.sum > into.sum) {
        into.sum = part.sum;
        into.sumText = part.sumText;
        into.sumChecked = part.sumChecked;
    }
    into.measured = std::max(into.measured, part.measured);
}

void CellWidthMeter::LookAtNewFirstFields(const RowStore& store)
{
    // The first column is the file's: its path is looked at once for all its rows.
    if (m_nColumns > 0)
        LookAtFirstFields(store, m_nFirstFieldsSeen, store.FirstFieldCount(), m_widest, nullptr);
    m_nFirstFieldsSeen = store.FirstFieldCount();
}

void CellWidthMeter::LookAtFirstFields(const RowStore& store, std::size_t from, std::size_t to,
                                       std::vector<Widest>& widest, Unmeasured* unmeasured) const
{
    for (std::size_t k = from; k < to; ++k)
        LookAtCell(store.FirstField(k), 0, widest[0], unmeasured);
}

void CellWidthMeter::LookAtRows(const RowStore& store, std::size_t from, std::size_t to, std::vector<Widest>& widest,
                                Unmeasured* unmeasured) const
{
    for (std::size_t row = from; row < to; ++row)
        LookAtRow(store, row, widest, unmeasured);
}

void CellWidthMeter::LookAtRow(const RowStore& store, std::size_t row, std::vector<Widest>& widest,
                               Unmeasured* unmeasured) const
{
    std::string_view rest = store.Rest(row);
    for (std::size_t c = 1; c < widest.size() && !rest.empty(); ++c) {
        if (c + 1 == widest.size()) {
            LookAtLastCell(rest, c, widest[c], unmeasured);
            break;
        }
        const std::size_t separator = rest.find(FIELD_SEPARATOR);
        LookAtCell(rest.substr(0, separator), c, widest[c], unmeasured);
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + 1);
    }
}

void CellWidthMeter::KeepIfWider(std::string_view plain, Widest& widest) const
{
    const std::int64_t sum = Sum(plain);
    if (sum > widest.sum) {
        widest.sum = sum;
        widest.sumText.assign(plain);
        widest.sumChecked = false;
    }
}

bool CellWidthMeter::SumsAgreeWithFont()
{
    for (Widest& widest : m_widest) {
        if (widest.sumChecked)
            continue;
        if (TextWidth(widest.sumText) != CeilPixels(widest.sum))
            return false;
        widest.sumChecked = true;
    }
    return true;
}

int CellWidthMeter::WidestCell(const RowStore& store, int column)
{
    if (m_nRowsSeen != store.Size())
        LookAtEveryRow(store);
    if (m_bAdditive && !SumsAgreeWithFont()) {
        // The sums were wrong for this font after all: measure every cell by the font.
        m_bAdditive = false;
        LookAtEveryRow(store);
    }
    if (column < 0 || column >= m_nColumns || store.Size() == 0)
        return -1;
    const Widest& widest = m_widest[static_cast<std::size_t>(column)];
    return std::max({CeilPixels(widest.sum), widest.measured, 0});
}

}  // namespace pelkin
