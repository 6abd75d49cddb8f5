#include "search/PieceCounter.h"

#if PELKIN_X86_VECTORS
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace pelkin {

namespace {

// Lines are counted by their line feeds in blocks of this size. When every block
// holds a line feed, no line is longer than 2 * BLOCK - 1 = PIECE_SIZE bytes, so each
// line is one piece; a block without one is measured exactly.
constexpr std::ptrdiff_t BLOCK = 1024;
static_assert(2 * BLOCK - 1 <= static_cast<std::ptrdiff_t>(PIECE_SIZE));

std::int64_t CountLineFeedsScalar(const char* at, const char* end)
{
    std::int64_t count = 0;
    for (; at < end; ++at) {
        count += *at == '\n';
    }
    return count;
}

#if PELKIN_X86_VECTORS
std::int64_t BlockLineFeedsSse2(const char* at)
{
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < BLOCK / 16; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
        sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(v, lf));
    }
    const __m128i total = _mm_sad_epu8(sum, _mm_setzero_si128());
    return _mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total));
}

__attribute__((target("avx2"))) std::int64_t BlockLineFeedsAvx2(const char* at)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < BLOCK / 32; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * i));
        sum = _mm256_sub_epi8(sum, _mm256_cmpeq_epi8(v, lf));
    }
    const __m256i total = _mm256_sad_epu8(sum, _mm256_setzero_si256());
    return _mm256_extract_epi64(total, 0) + _mm256_extract_epi64(total, 1) + _mm256_extract_epi64(total, 2) +
           _mm256_extract_epi64(total, 3);
}

#endif

std::int64_t BlockLineFeedsScalar(const char* at)
{
    return CountLineFeedsScalar(at, at + BLOCK);
}

template <std::int64_t (*BLOCK_LINE_FEEDS)(const char*)>
__attribute__((always_inline)) inline std::int64_t CountBlocks(const char* begin, const char* end,
                                                              std::int64_t& feeds)
{
    std::int64_t pieces = 0;
    const char* resume = begin;  // a line starts here; every block since held a line feed
    const char* at = begin;
    while (end - at >= BLOCK) {
        const std::int64_t lineFeeds = BLOCK_LINE_FEEDS(at);
        if (lineFeeds != 0) {
            pieces += lineFeeds;
            feeds += lineFeeds;
            at += BLOCK;
            continue;
        }
        // The line around this block may be longer than a piece: measure it.
        const char* lineStart = LineStartBefore(at - resume >= BLOCK ? at - BLOCK : resume, at);
        const char* lineEnd = LineEndFrom(at + BLOCK, end);
        pieces += PiecesOfLine(TranslatedLength(lineStart, lineEnd));
        feeds += lineEnd > at + BLOCK && lineEnd[-1] == '\n';  // the block itself held none
        at = resume = lineEnd;
    }
    // The rest is shorter than a block: its lines are short, the text after its last
    // line feed (if any) counts as a line of its own.
    const std::int64_t tailFeeds = CountLineFeedsScalar(at, end);
    pieces += tailFeeds;
    feeds += tailFeeds;
    const char* last = LineStartBefore(at - resume >= BLOCK ? at - BLOCK : resume, end);
    if (last < end) {
        pieces += PiecesOfLine(TranslatedLength(last, end));
    }
    return pieces;
}

#if PELKIN_X86_VECTORS
__attribute__((target("avx2"))) std::int64_t CountAvx2(const char* begin, const char* end, std::int64_t& feeds)
{
    return CountBlocks<BlockLineFeedsAvx2>(begin, end, feeds);
}

std::int64_t CountSse2(const char* begin, const char* end, std::int64_t& feeds)
{
    return CountBlocks<BlockLineFeedsSse2>(begin, end, feeds);
}
#endif

}  // namespace

std::int64_t CountPieces(const char* begin, const char* end, VectorWidth width, std::int64_t& lineFeeds)
{
    switch (width) {
#if PELKIN_X86_VECTORS
    case VectorWidth::Avx2:
        return CountAvx2(begin, end, lineFeeds);
    case VectorWidth::Sse2:
        return CountSse2(begin, end, lineFeeds);
#endif
    default:
        return CountBlocks<BlockLineFeedsScalar>(begin, end, lineFeeds);
    }
}

std::int64_t CountPieces(const char* begin, const char* end, VectorWidth width)
{
    std::int64_t lineFeeds = 0;
    return CountPieces(begin, end, width, lineFeeds);
}

}  // namespace pelkin
