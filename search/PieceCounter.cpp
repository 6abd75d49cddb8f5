#include "search/PieceCounter.h"

#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

namespace pelkin {

namespace {

// Beyond this distance from the last line feed a line may be longer than a piece.
constexpr std::ptrdiff_t LONG_LINE_GUARD = 1900;

struct CountState {
    std::int64_t pieces = 0;
    const char* lineStart = nullptr;
};

// Measures the line at state.lineStart exactly (its first line feed is at or after
// `from`) and returns where the next line starts.
const char* CountLongLine(CountState& state, const char* from, const char* end)
{
    const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
    const char* lineEnd = lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
    state.pieces += PiecesOfLine(TranslatedLength(state.lineStart, lineEnd));
    state.lineStart = lineEnd;
    return lineEnd;
}

// Counts the line feeds of the last, short stretch and the text after the last one.
std::int64_t CountTail(CountState& state, const char* at, const char* end)
{
    for (; at < end; ++at) {
        if (*at == '\n') {
            ++state.pieces;
            state.lineStart = at + 1;
        }
    }
    if (state.lineStart < end) {
        state.pieces += PiecesOfLine(TranslatedLength(state.lineStart, end));
    }
    return state.pieces;
}

std::uint64_t LineFeedMaskSse2(const char* at)
{
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
                << (16 * i);
    }
    return mask;
}

__attribute__((target("avx2"))) std::uint64_t LineFeedMaskAvx2(const char* at)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const auto m0 = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, lf)));
    const auto m1 = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, lf)));
    return static_cast<std::uint64_t>(m0) | (static_cast<std::uint64_t>(m1) << 32);
}

template <std::uint64_t (*MASK)(const char*)>
__attribute__((always_inline)) inline std::int64_t CountBlocks(const char* begin, const char* end)
{
    CountState state;
    state.lineStart = begin;
    const char* at = begin;
    while (end - at >= 64) {
        const std::uint64_t mask = MASK(at);
        if (mask != 0) {
            state.pieces += __builtin_popcountll(mask);
            state.lineStart = at + 64 - __builtin_clzll(mask);
            at += 64;
        } else if (at + 64 - state.lineStart > LONG_LINE_GUARD) {
            at = CountLongLine(state, at + 64, end);
        } else {
            at += 64;
        }
    }
    return CountTail(state, at, end);
}

__attribute__((target("avx2"))) std::int64_t CountAvx2(const char* begin, const char* end)
{
    return CountBlocks<LineFeedMaskAvx2>(begin, end);
}

std::int64_t CountSse2(const char* begin, const char* end)
{
    return CountBlocks<LineFeedMaskSse2>(begin, end);
}

}  // namespace

std::int64_t CountPieces(const char* begin, const char* end)
{
    return __builtin_cpu_supports("avx2") ? CountAvx2(begin, end) : CountSse2(begin, end);
}

}  // namespace pelkin
