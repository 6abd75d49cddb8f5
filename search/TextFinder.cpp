/*
 * Searches a buffer for a needle by testing two of its bytes at many starts at once. The
 * constructor lowers the needle if case is ignored, lets ChooseRareBytes fill m_keys, and picks
 * one instantiation of the scan for the vector width and for whether there is a stop byte. Find
 * calls it through m_pfnFind. Inside, ScanWith walks the buffer with a kernel, Resolve checks the
 * starts the kernel proposes from left to right, and the tail passes to ever narrower kernels.
 * Searching changes nothing in the finder.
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

unsigned char AsciiLower(unsigned char c)
{
    // The two cases of an ASCII letter differ only in bit 0x20: 'K' (0x4B) becomes 'k' (0x6B). The
    // range test keeps '[' (0x5B) from turning into '{' (0x7B).
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

}  // namespace

TextFinder::TextFinder(std::string_view needle, bool ignoreAsciiCase, int stopByte, VectorWidth width)
    : m_strNeedle(needle), m_bIgnoreCase(ignoreAsciiCase)
{
    // Must come before ChooseRareBytes, which copies its key bytes from the needle; Verify also
    // relies on it, lowering only the text.
    if (m_bIgnoreCase) {
        for (char& c : m_strNeedle) {
            c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
        }
    }
    ChooseRareBytes();
    const bool stop = stopByte >= 0;
    // The 0 stored when there is no stop byte is never compared: only the STOP = true
    // instantiations look at it.
    m_keys.stop = static_cast<unsigned char>(stop ? stopByte : 0);
    switch (RunnableVectorWidth(width)) {
#if PELKIN_X86_VECTORS
    case VectorWidth::Avx2:
        m_pfnFind = stop ? &TextFinder::FindAvx2<true> : &TextFinder::FindAvx2<false>;
        break;
    case VectorWidth::Sse2:
        m_pfnFind = stop ? &TextFinder::FindSse2<true> : &TextFinder::FindSse2<false>;
        break;
#endif
    default:
        m_pfnFind = stop ? &TextFinder::FindPlain<true> : &TextFinder::FindPlain<false>;
        break;
    }
}

TextFinder::~TextFinder() = default;

void TextFinder::ChooseRareBytes()
{
    // A lower rank is a rarer byte. A letter sought in either case stops the scan at both, so it
    // ranks as the more frequent of the two; `c` is already lowered here, and clearing 0x20 gives
    // the capital.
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
        if (rank(i) < rank(first)) {
            first = i;
        }
    }
    // The second rare byte: the rarest other position, preferring a different byte value.
    std::size_t second = first;
    // The first other position is taken as it comes, then replaced by a better one; a differing
    // byte beats an equal one whatever its rank. In "zzq" with z the rarest, first is 0, second
    // starts as 1 and moves to 2. A needle of one byte leaves both at position 0.
    for (std::size_t i = 0; i < n; ++i) {
        if (i == first) {
            continue;
        }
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
    m_keys.offset1 = first;
    m_keys.offset2 = second;
    m_keys.byte1 = static_cast<unsigned char>(m_strNeedle[first]);
    m_keys.byte2 = static_cast<unsigned char>(m_strNeedle[second]);
    // Or-ing 0x20 into the text makes both cases of a letter equal the lowered key. For other
    // bytes the fold must be 0, or a key of '{' would also match '['.
    m_keys.fold1 = (m_bIgnoreCase && IsAsciiLetter(m_keys.byte1)) ? 0x20 : 0;
    m_keys.fold2 = (m_bIgnoreCase && IsAsciiLetter(m_keys.byte2)) ? 0x20 : 0;
}

// Reads a full needle length from `at`, so the caller must know that many bytes are there;
// ScanWith's loop condition ensures it.
bool TextFinder::Verify(const char* at) const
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

const char* TextFinder::Find(const char* begin, const char* end) const
{
    return m_pfnFind(*this, begin, end);
}

namespace {

// The scan's kernels, one a width, in one shape: STEP starts a step from `at`, and
// Candidates gives a mask of them (bit i: at + i) where both rare bytes match, or
// where a stop byte is when STOP; every bit is then checked in full. Narrower is
// the kernel that goes on with the rest of the buffer, shorter than a step plus the
// needle. One loop, ScanWith, runs every kernel.
struct PlainKernel {
    // With a step of 1 there is no Narrower: ScanWith ends its recursion at this kernel.
    static constexpr std::ptrdiff_t STEP = 1;

    explicit PlainKernel(const TextFinder::Keys& keys) : keys(keys) {}

    template <bool STOP>
    __attribute__((always_inline)) unsigned long long Candidates(const char* at) const
    {
        const bool stop = STOP && static_cast<unsigned char>(*at) == keys.stop;
        const unsigned char a1 = static_cast<unsigned char>(at[keys.offset1]) | keys.fold1;
        const unsigned char a2 = static_cast<unsigned char>(at[keys.offset2]) | keys.fold2;
        // The bool becomes a mask of 0 or 1, that is, bit 0 for the single start `at`.
        return stop || (a1 == keys.byte1 && a2 == keys.byte2);
    }

    const TextFinder::Keys& keys;
};

#if PELKIN_X86_VECTORS

struct Sse2Kernel {
    static constexpr std::ptrdiff_t STEP = 16;
    using Narrower = PlainKernel;

    explicit Sse2Kernel(const TextFinder::Keys& keys)
        : keys(keys),
          byte1(_mm_set1_epi8(static_cast<char>(keys.byte1))),
          byte2(_mm_set1_epi8(static_cast<char>(keys.byte2))),
          fold1(_mm_set1_epi8(static_cast<char>(keys.fold1))),
          fold2(_mm_set1_epi8(static_cast<char>(keys.fold2))),
          stop(_mm_set1_epi8(static_cast<char>(keys.stop)))
    {
    }

    template <bool STOP>
    __attribute__((always_inline)) unsigned long long Candidates(const char* at) const
    {
        // Loading at `at` plus the key's offset lines the lanes up by start: lane i of both
        // vectors belongs to a needle beginning at at + i, so the AND leaves the starts where both
        // bytes fit.
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + keys.offset1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + keys.offset2));
        __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v1, fold1), byte1),
                                     _mm_cmpeq_epi8(_mm_or_si128(v2, fold2), byte2));
        if constexpr (STOP) {
            // The stop byte is sought at the start itself, so this load has no key offset.
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v0, stop));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }

    const TextFinder::Keys& keys;
    __m128i byte1, byte2, fold1, fold2, stop;
};

// 32 starts a step; Avx2PairKernel takes two such steps at once.
struct Avx2Kernel {
    static constexpr std::ptrdiff_t STEP = 32;
    using Narrower = Sse2Kernel;

    __attribute__((target("avx2"))) explicit Avx2Kernel(const TextFinder::Keys& keys)
        : keys(keys),
          byte1(_mm256_set1_epi8(static_cast<char>(keys.byte1))),
          byte2(_mm256_set1_epi8(static_cast<char>(keys.byte2))),
          fold1(_mm256_set1_epi8(static_cast<char>(keys.fold1))),
          fold2(_mm256_set1_epi8(static_cast<char>(keys.fold2))),
          stop(_mm256_set1_epi8(static_cast<char>(keys.stop)))
    {
    }

    template <bool STOP>
    __attribute__((target("avx2"))) unsigned long long Candidates(const char* at) const
    {
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + keys.offset1));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + keys.offset2));
        __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v1, fold1), byte1),
                                        _mm256_cmpeq_epi8(_mm256_or_si256(v2, fold2), byte2));
        if constexpr (STOP) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(v0, stop));
        }
        // Goes through 32 unsigned bits because a hit at start 31 sets the int's sign bit; widened
        // directly, it would fill bits 32 to 63 and give Avx2PairKernel false hits in its upper
        // half.
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
    }

    const TextFinder::Keys& keys;
    __m256i byte1, byte2, fold1, fold2, stop;
};

struct Avx2PairKernel : Avx2Kernel {
    static constexpr std::ptrdiff_t STEP = 64;
    using Narrower = Avx2Kernel;

    using Avx2Kernel::Avx2Kernel;

    template <bool STOP>
    __attribute__((target("avx2"))) unsigned long long Candidates(const char* at) const
    {
        const unsigned long long low = Avx2Kernel::Candidates<STOP>(at);
        const unsigned long long high = Avx2Kernel::Candidates<STOP>(at + 32);
        // Start 40, for example, is bit 8 of `high` and so bit 40 of the result.
        return low | (high << 32);
    }
};

#endif  // PELKIN_X86_VECTORS

}  // namespace

// The first of the candidates in `mask` (bit i: base + i) that is a stop byte or a
// verified occurrence, or nullptr.
template <bool STOP>
__attribute__((always_inline)) inline const char* TextFinder::Resolve(const TextFinder& finder,
                                                                         unsigned long long mask, const char* base)
{
    // Takes the lowest set bit, then clears it, so candidates come in address order and the first
    // accepted is the leftmost: mask 10100 in binary gives base + 2, then base + 4.
    for (; mask != 0; mask &= mask - 1) {
        const char* candidate = base + __builtin_ctzll(mask);
        if ((STOP && static_cast<unsigned char>(*candidate) == finder.m_keys.stop) || finder.Verify(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

// Steps through [begin, end) while every start of a step has the whole needle before
// end, then hands the rest to the narrower kernel; the plain kernel ends with the
// stop bytes among the last needle-length bytes.
template <class KERNEL, bool STOP>
__attribute__((always_inline)) inline const char* TextFinder::ScanWith(const TextFinder& finder, const char* begin,
                                                                          const char* end)
{
    const KERNEL kernel(finder.m_keys);
    // Bytes needed for the last start of a step to hold a whole needle. For 5 bytes and a step of
    // 16 that is 20: start 15 ends at 20, and a load at the largest offset, 4, ends there too.
    const std::ptrdiff_t reach = static_cast<std::ptrdiff_t>(finder.m_strNeedle.size()) + KERNEL::STEP - 1;
    const char* at = begin;
    for (; end - at >= reach; at += KERNEL::STEP) {
        const unsigned long long mask = kernel.template Candidates<STOP>(at);
        if (__builtin_expect(mask != 0, 0)) {
            if (const char* hit = Resolve<STOP>(finder, mask, at)) {
                return hit;
            }
        }
    }
    if constexpr (KERNEL::STEP > 1) {
        // Goes on from `at`, the first start not yet tested, so none is skipped or tested twice
        // between kernels.
        return ScanWith<typename KERNEL::Narrower, STOP>(finder, at, end);
    } else {
        // Fewer bytes than the needle are left, so no occurrence fits, but a stop byte still can.
        // A buffer shorter than the needle comes straight here.
        if (STOP && at < end) {
            if (const void* stop = std::memchr(at, finder.m_keys.stop, static_cast<std::size_t>(end - at))) {
                return static_cast<const char*>(stop);
            }
        }
        return end;
    }
}

template <bool STOP>
const char* TextFinder::FindPlain(const TextFinder& finder, const char* begin, const char* end)
{
    return ScanWith<PlainKernel, STOP>(finder, begin, end);
}

#if PELKIN_X86_VECTORS

template <bool STOP>
const char* TextFinder::FindSse2(const TextFinder& finder, const char* begin, const char* end)
{
    return ScanWith<Sse2Kernel, STOP>(finder, begin, end);
}

// Flattened: the AVX2 kernels are inlined here, where their instructions may run.
template <bool STOP>
__attribute__((target("avx2"), flatten)) const char* TextFinder::FindAvx2(const TextFinder& finder,
                                                                           const char* begin, const char* end)
{
    return ScanWith<Avx2PairKernel, STOP>(finder, begin, end);
}

#endif  // PELKIN_X86_VECTORS

}  // namespace pelkin
