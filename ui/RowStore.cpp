/*
 * Packs row texts back to back into large blocks and sums up each row in a 32-bit layout word,
 * from which its fields can later be cut. Append and Insert check the length and hand the row to
 * Store, which surveys the caller's bytes, claims space and copies them. The survey runs first
 * because its result decides whether four extra bytes go in front of the text. m_pFree and
 * m_nFreeLeft describe the unused tail of the shared block being filled, and must change together.
 */
#include "ui/RowStore.h"

#include <cstring>
#include <limits>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PELKIN_VECTOR_SURVEY 1
#endif

#include "search/RowSink.h"

namespace pelkin {

namespace {

// What one look at a row's bytes tells.
struct Findings {
    std::size_t separators[2] = {std::string_view::npos, std::string_view::npos};
    std::size_t separatorCount = 0;
    bool plain = true;
    bool tab = false;

    // Counting goes on past the two offsets kept, because a count above two is what sets
    // MORE_SEPARATORS.
    void AddSeparator(std::size_t position)
    {
        if (separatorCount < 2)
            separators[separatorCount] = position;
        ++separatorCount;
    }
};

// Separator and tab are tested before the printable range, so neither counts against a plain row.
// A line feed does, which is why Survey cuts off a final one beforehand.
void SurveyBytes(const unsigned char* p, std::size_t n, Findings& findings)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == static_cast<unsigned char>(FIELD_SEPARATOR))
            findings.AddSeparator(i);
        else if (b == '\t')
            findings.tab = true;
        else if (b < 0x20 || b > 0x7E)
            findings.plain = false;
    }
}

#ifdef PELKIN_VECTOR_SURVEY
// The same, 32 bytes at a time, for at least 32 bytes; the last 32 are read
// again, with the separators already seen masked out.
__attribute__((target("avx2,bmi,popcnt"))) void VectorSurveyBytes(const unsigned char* p, std::size_t n,
                                                                   Findings& findings)
{
    const __m256i separator = _mm256_set1_epi8(FIELD_SEPARATOR);
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    // The limit 0x5E becomes 0xDE, which is -34 signed. 'A' gives 0x41 - 0x20 = 0x21, flipped 0xA1
    // or -95, which is not above the limit; 0x1F wraps to 0xFF, flipped 0x7F or 127, and counts as
    // outside.
    const __m256i printableSpan = _mm256_set1_epi8(static_cast<char>(0x5E ^ 0x80));
    __m256i bad = _mm256_setzero_si256();
    __m256i tabs = _mm256_setzero_si256();
    // A lambda is a function of its own, so it has to name the target features again for the
    // intrinsics to compile in it.
    const auto look = [&](std::size_t at, std::uint32_t keep) __attribute__((target("avx2,bmi,popcnt"))) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
        const __m256i isSeparator = _mm256_cmpeq_epi8(v, separator);
        const __m256i isTab = _mm256_cmpeq_epi8(v, tab);
        // Unsigned (v - ' ') > '~' - ' ', by a signed compare of flipped bytes.
        const __m256i outside = _mm256_cmpgt_epi8(_mm256_xor_si256(_mm256_sub_epi8(v, space), flip), printableSpan);
        // Reading a byte twice does no harm here or for tabs, since OR-ing it in again changes
        // nothing. Only the separators, which are counted, need the mask.
        bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_or_si256(isSeparator, isTab), outside));
        tabs = _mm256_or_si256(tabs, isTab);
        std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(isSeparator)) & keep;
        if (mask == 0)
            return;
        const std::size_t seen = findings.separatorCount;
        findings.separatorCount += static_cast<std::size_t>(__builtin_popcount(mask));
        // Fills just the slots still free, lowest bit first; mask &= mask - 1 drops the bit
        // handled. With at = 32, one separator seen and mask 0b1010, the count becomes 3 and
        // separators[1] becomes 33.
        for (std::size_t k = seen; k < 2 && mask != 0; ++k, mask &= mask - 1)
            findings.separators[k] = at + static_cast<std::size_t>(__builtin_ctz(mask));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        look(i, ~std::uint32_t{0});
    // For n = 40 the loop stops at i = 32, so this reads bytes 8 to 39 and keeps bits 24 to 31,
    // which are bytes 32 to 39. The shift stays between 1 and 31, as i < n leaves 1 to 31 bytes.
    if (i < n)
        look(n - 32, ~std::uint32_t{0} << (32 - (n - i)));
    findings.plain = _mm256_testz_si256(bad, bad) != 0;
    findings.tab = _mm256_testz_si256(tabs, tabs) == 0;
}
#endif

// The two highest 14-bit values are reserved as marks, so 16381 is the largest offset stored as
// itself; 16382 and beyond become `far`.
std::uint32_t StoredOffset(std::size_t position, std::uint32_t none, std::uint32_t far)
{
    if (position == std::string_view::npos)
        return none;
    return position < far ? static_cast<std::uint32_t>(position) : far;
}

// Looks at `n` bytes, 32 at a time where the processor can.
Findings SurveyRange(const unsigned char* p, std::size_t n)
{
    Findings findings;
#ifdef PELKIN_VECTOR_SURVEY
    // The processor is asked once, on the first call. Shorter ranges take the plain loop, because
    // the vector version's last read starts at n - 32.
    static const bool vectors = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                                __builtin_cpu_supports("popcnt");
    if (vectors && n >= 32) {
        VectorSurveyBytes(p, n, findings);
        return findings;
    }
#endif
    SurveyBytes(p, n, findings);
    return findings;
}

}  // namespace


// The length is checked before Store, so a refused row takes no block space. Record keeps its
// length in 32 bits.
bool RowStore::Append(std::string_view rowText, std::size_t firstFieldLength)
{
    if (rowText.size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    m_rows.push_back(Store(rowText, firstFieldLength));
    return true;
}

// The bytes go to the current free space whatever the index is, so the order of texts in the
// blocks need not be the order of the rows.
bool RowStore::Insert(std::size_t index, std::string_view rowText, std::size_t firstFieldLength)
{
    if (rowText.size() > std::numeric_limits<std::uint32_t>::max() || index > m_rows.size())
        return false;
    const Record record = Store(rowText, firstFieldLength);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), record);
    return true;
}

void RowStore::Clear()
{
    // Swapping with an empty deque gives its memory back, which clear() need not do.
    std::deque<Record>().swap(m_rows);
    // Spares not used since the last Clear() count towards the limit too, so no more than 256
    // blocks of 1 MiB are ever held back.
    std::size_t kept = m_spareBlocks.size() * BLOCK_SIZE;
    for (Block& block : m_blocks) {
        if (block.size == BLOCK_SIZE && kept + BLOCK_SIZE <= KEPT_BYTES) {
            m_spareBlocks.push_back(std::move(block));
            kept += BLOCK_SIZE;
        }
    }
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_nBlockBytes = 0;
    // With nothing left free, the next row that needs shared space starts a new block instead of
    // writing into one that was given up.
    m_pFree = nullptr;
    m_nFreeLeft = 0;
}

// Spare blocks are not part of the sum; NewBlock counts them again when it puts them back to use.
std::size_t RowStore::BytesReserved() const
{
    return m_nBlockBytes + m_rows.size() * sizeof(Record);
}

RowStore::Record RowStore::Store(std::string_view bytes, std::size_t firstFieldLength)
{
    // One look at the caller's bytes, in the cache; the copy is not read back so soon.
    Record record;
    record.m_nLayout = Survey(bytes, firstFieldLength);
    // A far first separator that was given goes in front of the text.
    const std::size_t prefix = record.HasGivenFarFirst() ? sizeof(std::uint32_t) : 0;
    const std::size_t size = prefix + bytes.size();
    char* target;
    if (size > OWN_BLOCK_LIMIT) {
        // A long row gets a block of its own, so that the current block keeps filling.
        target = NewBlock(size);
    } else {
        // The rest of the old block is given up. As a row here has at most 65536 bytes, that is
        // less than 64 KiB. An empty row never asks for a block, and its text pointer may be null.
        if (size > m_nFreeLeft) {
            m_pFree = NewBlock(BLOCK_SIZE);
            m_nFreeLeft = BLOCK_SIZE;
        }
        target = m_pFree;
        m_pFree += size;
        m_nFreeLeft -= size;
    }
    // memcpy, because the target can be at any address, aligned or not. GivenFarFirst() reads
    // these four bytes back from just before m_text.
    if (prefix != 0) {
        const auto first = static_cast<std::uint32_t>(firstFieldLength);
        std::memcpy(target, &first, prefix);
    }
    if (!bytes.empty())
        std::memcpy(target + prefix, bytes.data(), bytes.size());
    record.m_text = target + prefix;
    record.m_length = static_cast<std::uint32_t>(bytes.size());
    return record;
}

// The size comparisons come first and keep the index in range; FIRST_FIELD_FOUND is larger than
// any size and falls through. With | as the separator, "ab|c" accepts 2 and 4 but not 1.
std::size_t RowStore::TakenFirstFieldLength(std::string_view bytes, std::size_t firstFieldLength)
{
    if (firstFieldLength == bytes.size() ||
        (firstFieldLength < bytes.size() && bytes[firstFieldLength] == FIELD_SEPARATOR))
        return firstFieldLength;
    return FIRST_FIELD_FOUND;
}

std::uint32_t RowStore::Survey(std::string_view bytes, std::size_t firstFieldLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // A final line feed is left out of the survey and gets its own flag, so "ab\n" can still count
    // as plain.
    const std::size_t checked = n != 0 && p[n - 1] == '\n' ? n - 1 : n;
    const Findings findings = SurveyRange(p, checked);
    const std::uint32_t endsWithLineFeed = checked != n ? ENDS_WITH_LINE_FEED : 0;
    const std::size_t given = TakenFirstFieldLength(bytes, firstFieldLength);
    if (given == FIRST_FIELD_FOUND || findings.separators[0] == given ||
        (given == n && findings.separatorCount == 0)) {
        // The first separator found ends the first field: every field is split at every separator.
        const std::uint32_t first = StoredOffset(findings.separators[0], NO_SEPARATOR, FAR_SEPARATOR);
        // A far first separator forces a far second one, even when no second exists. The pair
        // FAR_SEPARATOR, NO_SEPARATOR is reserved for a given far first field, and Record would
        // otherwise read an offset that was not written.
        const std::uint32_t second =
            first == FAR_SEPARATOR ? FAR_SEPARATOR : StoredOffset(findings.separators[1], NO_SEPARATOR, FAR_SEPARATOR);
        return first | (second << SECOND_SHIFT) | (findings.plain ? PLAIN_ASCII : 0) | (findings.tab ? HAS_TAB : 0) |
               (findings.separatorCount > 2 ? MORE_SEPARATORS : 0) | endsWithLineFeed;
    }
    // The first field holds separators of its own, which it shows as control
    // characters: the row is not plain, and the separators between fields are
    // the given one and those after it.
    const std::uint32_t tab = findings.tab ? HAS_TAB : 0;
    if (given == n)
        return NO_SEPARATOR | (NO_SEPARATOR << SECOND_SHIFT) | tab | endsWithLineFeed;
    // This pair of marks makes HasGivenFarFirst() true, upon which Store writes the real offset in
    // front of the text.
    if (given >= FAR_SEPARATOR)
        return FAR_SEPARATOR | (NO_SEPARATOR << SECOND_SHIFT) | tab | endsWithLineFeed;
    // The byte at `given` is a separator, so the length cannot drop below zero. For "a|b|c|d" with
    // 3 given, the rest is "c|d", its separator is at 1, and the second offset becomes 3 + 1 + 1 =
    // 5.
    const Findings rest = SurveyRange(p + given + 1, checked - given - 1);
    const std::size_t second =
        rest.separators[0] == std::string_view::npos ? rest.separators[0] : given + 1 + rest.separators[0];
    return static_cast<std::uint32_t>(given) | (StoredOffset(second, NO_SEPARATOR, FAR_SEPARATOR) << SECOND_SHIFT) |
           tab | (rest.separatorCount > 1 ? MORE_SEPARATORS : 0) | endsWithLineFeed;
}

// Growing m_blocks may move its entries but not the arrays they own, so record texts and m_pFree
// stay valid. Only full-size requests can reuse a spare.
char* RowStore::NewBlock(std::size_t size)
{
    m_nBlockBytes += size;
    if (size == BLOCK_SIZE && !m_spareBlocks.empty()) {
        m_blocks.push_back(std::move(m_spareBlocks.back()));
        m_spareBlocks.pop_back();
    } else {
        // Not value-initialised: the bytes are written before they are read.
        m_blocks.push_back({std::unique_ptr<char[]>(new char[size == 0 ? 1 : size]), size});
    }
    return m_blocks.back().bytes.get();
}

// The views point into `text` and live no longer than its bytes. An empty text gives one empty
// field, and "a||b" gives three, the middle one empty.
std::vector<std::string_view> RowStore::SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t separator = text.find(FIELD_SEPARATOR);
        fields.push_back(text.substr(0, separator));
        if (separator == std::string_view::npos)
            return fields;
        text.remove_prefix(separator + 1);
    }
}

// Drops one leading field per round: field 1 of "a|b|c" first removes "a|" and then returns "b".
std::string_view RowStore::FieldAt(std::string_view text, std::size_t field)
{
    for (; field > 0; --field) {
        const std::size_t separator = text.find(FIELD_SEPARATOR);
        if (separator == std::string_view::npos)
            return {};
        text.remove_prefix(separator + 1);
    }
    return text.substr(0, text.find(FIELD_SEPARATOR));
}

}  // namespace pelkin
