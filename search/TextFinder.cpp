/*
 * Finds the first place in a byte range where a needle starts or, if one was given, a stop byte
 * stands. The constructor picks two needle positions with rare bytes and the loop for the vector
 * width; Find then calls that loop. Each loop compares just the two anchor bytes at every start
 * and has Verify check the whole needle where both agree. The vector loops pass what is too short
 * for their blocks to the next narrower one, ending in FindScalar.
 */
#include "search/TextFinder.h"

#include <cstdint>
#include <cstring>

#include "search/ByteFrequencyTable.h"

#if PELKIN_X86_VECTORS
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace pelkin {

namespace {

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only A to Z change, by setting bit 0x20 ('A' 0x41 becomes 'a' 0x61); bytes from 0x80 up stay as
// they are.
unsigned char AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

}  // namespace

CTextFinder::CTextFinder(std::string_view needle, bool ignoreAsciiCase, int stopByte, VectorWidth width)
    : m_strNeedle(needle), m_bIgnoreCase(ignoreAsciiCase)
{
    // The needle is lowered once here, so Verify has only the text's bytes to lower. It must come
    // before ChooseAnchors, which takes its anchor bytes from the lowered needle.
    if (m_bIgnoreCase) {
        for (char& c : m_strNeedle) {
            c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
        }
    }
    ChooseAnchors();
    // A negative stopByte means none. The flag is needed because 0 is itself a valid stop byte; it
    // becomes the STOP template argument, so the loops without a stop byte carry no test for it.
    const bool stop = stopByte >= 0;
    m_cStop = static_cast<unsigned char>(stop ? stopByte : 0);
    switch (RunnableVectorWidth(width)) {
#if PELKIN_X86_VECTORS
    case VectorWidth::Avx2:
        m_pfnFind = stop ? &CTextFinder::FindAvx2<true> : &CTextFinder::FindAvx2<false>;
        break;
    case VectorWidth::Sse2:
        m_pfnFind = stop ? &CTextFinder::FindSse2<true> : &CTextFinder::FindSse2<false>;
        break;
#endif
    default:
        m_pfnFind = stop ? &CTextFinder::FindScalar<true> : &CTextFinder::FindScalar<false>;
        break;
    }
}

CTextFinder::~CTextFinder() = default;

void CTextFinder::ChooseAnchors()
{
    // Lower rank is rarer. When case is ignored a letter's anchor is hit by both of its cases, so
    // the more frequent of the two decides.
    const auto rank = [this](std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(m_strNeedle[i]);
        if (m_bIgnoreCase && IsAsciiLetter(c)) {
            const unsigned char upper = static_cast<unsigned char>(c & ~0x20);
            return static_cast<int>(BYTE_FREQUENCY[c] > BYTE_FREQUENCY[upper] ? BYTE_FREQUENCY[c]
                                                                               : BYTE_FREQUENCY[upper]);
        }
        return static_cast<int>(BYTE_FREQUENCY[c]);
    };
    const std::size_t n = m_strNeedle.size();
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // Strictly less, so the earliest of equally rare positions wins.
        if (rank(i) < rank(first)) {
            first = i;
        }
    }
    // The second anchor: the rarest other position, preferring a different byte value.
    std::size_t second = first;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == first) {
            continue;
        }
        // A different byte value beats a rarer one, since repeating the first anchor's byte
        // filters less. In "xxe" with the first anchor at 0, position 1 is taken to begin with,
        // then position 2 replaces it because 'e' differs. A needle of one byte keeps second equal
        // to first, and both tests then look at the same byte.
        const bool differs = m_strNeedle[i] != m_strNeedle[first];
        if (second == first) {
            second = i;
            continue;
        }
        const bool bestDiffers = m_strNeedle[second] != m_strNeedle[first];
        if ((differs && !bestDiffers) || (differs == bestDiffers && rank(i) < rank(second))) {
            second = i;
        }
    }
    m_nAnchor1 = first;
    m_nAnchor2 = second;
    m_cAnchor1 = static_cast<unsigned char>(m_strNeedle[first]);
    m_cAnchor2 = static_cast<unsigned char>(m_strNeedle[second]);
    // OR-ing 0x20 into a text byte makes 'K' equal to 'k'. Other anchors need 0: with 0x20 a '['
    // (0x5B) in the text would turn into 0x7B and never equal its anchor.
    m_cFold1 = (m_bIgnoreCase && IsAsciiLetter(m_cAnchor1)) ? 0x20 : 0;
    m_cFold2 = (m_bIgnoreCase && IsAsciiLetter(m_cAnchor2)) ? 0x20 : 0;
}

// Reads as many bytes as the needle has from `at`, so callers pass only starts at which the needle
// fits before the end.
bool CTextFinder::Verify(const char* at) const
{
    const std::size_t n = m_strNeedle.size();
    if (!m_bIgnoreCase) {
        return std::memcmp(at, m_strNeedle.data(), n) == 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (AsciiLower(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(m_strNeedle[i])) {
            return false;
        }
    }
    return true;
}

// Returns `end` when there is neither. The pointer alone does not tell a needle from a stop byte.
const char* CTextFinder::Find(const char* begin, const char* end) const
{
    return m_pfnFind(*this, begin, end);
}

template <bool STOP>
const char* CTextFinder::FindScalar(const CTextFinder& finder, const char* begin, const char* end)
{
    const std::size_t n = finder.m_strNeedle.size();
    const char* at = begin;
    // Tries each start at which the needle still fits: for 10 bytes and a needle of 4, offsets 0
    // to 6.
    for (; end - at >= static_cast<std::ptrdiff_t>(n); ++at) {
        if (STOP && static_cast<unsigned char>(*at) == finder.m_cStop) {
            return at;
        }
        const unsigned char a1 = static_cast<unsigned char>(at[finder.m_nAnchor1]) | finder.m_cFold1;
        const unsigned char a2 = static_cast<unsigned char>(at[finder.m_nAnchor2]) | finder.m_cFold2;
        if (a1 == finder.m_cAnchor1 && a2 == finder.m_cAnchor2 && finder.Verify(at)) {
            return at;
        }
    }
    // The last bytes are too few to start a needle but may still hold a stop byte.
    if (STOP && at < end) {
        if (const void* stop = std::memchr(at, finder.m_cStop, static_cast<std::size_t>(end - at))) {
            return static_cast<const char*>(stop);
        }
    }
    return end;
}

#if PELKIN_X86_VECTORS

namespace {

// Candidate starts of the 16 positions from `at` (bit i: at + i), with the stop
// bytes among those 16 bytes when STOP.
template <bool STOP>
inline unsigned CandidatesSse2(const char* at, std::size_t offset1, std::size_t offset2, __m128i anchor1,
                               __m128i anchor2, __m128i fold1, __m128i fold2, __m128i stop)
{
    // Each load is shifted by its anchor's offset, so lane i of both speaks for the start at + i.
    // With anchors at 0 and 2, bit 5 needs the first anchor's byte at 5 and the second's at 7.
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset2));
    __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v1, fold1), anchor1),
                                 _mm_cmpeq_epi8(_mm_or_si128(v2, fold2), anchor2));
    if constexpr (STOP) {
        // The stop byte is looked for at the start itself, hence the load without an offset. Its
        // bits share the mask with the anchors' hits, and Resolve tells them apart.
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v0, stop));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// The same for the 32 positions from `at`.
template <bool STOP>
__attribute__((target("avx2"))) inline std::uint32_t CandidatesAvx2(const char* at, std::size_t offset1,
                                                                    std::size_t offset2, __m256i anchor1,
                                                                    __m256i anchor2, __m256i fold1,
                                                                    __m256i fold2, __m256i stop)
{
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset2));
    __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v1, fold1), anchor1),
                                    _mm256_cmpeq_epi8(_mm256_or_si256(v2, fold2), anchor2));
    if constexpr (STOP) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v0, stop));
    }
    // The cast to 32 unsigned bits matters: widened as a negative int, a hit in lane 31 would fill
    // the upper half of the caller's 64-bit mask.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

}  // namespace

template <bool STOP>
inline const char* CTextFinder::Resolve(const CTextFinder& finder, unsigned long long mask, const char* base)
{
    // Goes through the candidates from the lowest bit, so the earliest start wins; mask & (mask -
    // 1) drops the bit just tried. Mask 10100 in binary gives offset 2, then 4. The loop condition
    // also keeps 0 from __builtin_ctzll, whose result is undefined for it.
    for (; mask != 0; mask &= mask - 1) {
        const char* candidate = base + __builtin_ctzll(mask);
        if ((STOP && static_cast<unsigned char>(*candidate) == finder.m_cStop) || finder.Verify(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

template <bool STOP>
const char* CTextFinder::FindSse2(const CTextFinder& finder, const char* begin, const char* end)
{
    // A block needs n + 15 bytes: for a needle of 4, start 15 ends at byte 18, so 19 bytes. An
    // anchor's offset is at most n - 1, so the shifted loads stay within the same bytes.
    const std::size_t n = finder.m_strNeedle.size();
    const __m128i anchor1 = _mm_set1_epi8(static_cast<char>(finder.m_cAnchor1));
    const __m128i anchor2 = _mm_set1_epi8(static_cast<char>(finder.m_cAnchor2));
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(finder.m_cFold1));
    const __m128i fold2 = _mm_set1_epi8(static_cast<char>(finder.m_cFold2));
    const __m128i stop = _mm_set1_epi8(static_cast<char>(finder.m_cStop));
    const char* at = begin;
    // Every candidate of a block of 16 starts must fit wholly before end.
    while (end - at >= static_cast<std::ptrdiff_t>(n + 15)) {
        unsigned long long mask = CandidatesSse2<STOP>(at, finder.m_nAnchor1, finder.m_nAnchor2, anchor1, anchor2,
                                                       fold1, fold2, stop);
        if (const char* hit = Resolve<STOP>(finder, mask, at)) {
            return hit;
        }
        // Blocks need no overlap: a needle that starts in this one and runs into the next was
        // already seen through the shifted loads.
        at += 16;
    }
    // At most n + 14 bytes are left here.
    return FindScalar<STOP>(finder, at, end);
}

template <bool STOP>
__attribute__((target("avx2"))) const char* CTextFinder::FindAvx2(const CTextFinder& finder, const char* begin,
                                                                  const char* end)
{
    // For a needle of 4 in 100 bytes without a hit, one step of 64 leaves 36, the single block of
    // 32 leaves 4, FindSse2 finds too little for a block, and FindScalar tests the start at 96.
    const std::size_t n = finder.m_strNeedle.size();
    const std::size_t offset1 = finder.m_nAnchor1;
    const std::size_t offset2 = finder.m_nAnchor2;
    const __m256i anchor1 = _mm256_set1_epi8(static_cast<char>(finder.m_cAnchor1));
    const __m256i anchor2 = _mm256_set1_epi8(static_cast<char>(finder.m_cAnchor2));
    const __m256i fold1 = _mm256_set1_epi8(static_cast<char>(finder.m_cFold1));
    const __m256i fold2 = _mm256_set1_epi8(static_cast<char>(finder.m_cFold2));
    const __m256i stop = _mm256_set1_epi8(static_cast<char>(finder.m_cStop));
    const char* at = begin;
    // 64 starts per step; every candidate of a step must fit wholly before end.
    while (end - at >= static_cast<std::ptrdiff_t>(n + 63)) {
        const std::uint64_t low = CandidatesAvx2<STOP>(at, offset1, offset2, anchor1, anchor2, fold1, fold2, stop);
        const std::uint64_t high =
            CandidatesAvx2<STOP>(at + 32, offset1, offset2, anchor1, anchor2, fold1, fold2, stop);
        // Starts 32 to 63 go to the upper bits, so the lowest set bit is the earliest of all 64.
        unsigned long long mask = low | (high << 32);
        if (__builtin_expect(mask != 0, 0)) {
            if (const char* hit = Resolve<STOP>(finder, mask, at)) {
                return hit;
            }
        }
        at += 64;
    }
    // One block is enough: fewer than n + 63 bytes remain after the loop, so fewer than n + 31
    // after this.
    if (end - at >= static_cast<std::ptrdiff_t>(n + 31)) {
        unsigned long long mask = CandidatesAvx2<STOP>(at, offset1, offset2, anchor1, anchor2, fold1, fold2, stop);
        if (const char* hit = Resolve<STOP>(finder, mask, at)) {
            return hit;
        }
        at += 32;
    }
    return FindSse2<STOP>(finder, at, end);
}

#endif  // PELKIN_X86_VECTORS

}  // namespace pelkin
