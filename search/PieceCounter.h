#pragma once

#include <cstddef>
#include <cstdint>

#include "search/Vectorization.h"

namespace pelkin {

// Bytes of text in a full piece of an over-long line (the line buffer less its NUL).
inline constexpr std::size_t PIECE_SIZE = 2047;

// Number of pieces a line of `translatedLength` bytes (its line feed included) is cut into.
constexpr std::int64_t PiecesOfLine(std::size_t translatedLength)
{
    return translatedLength == 0 ? 1 : static_cast<std::int64_t>((translatedLength + PIECE_SIZE - 1) / PIECE_SIZE);
}

// Length after translation of the raw line [begin, end): a CR directly before the
// closing line feed is dropped.
inline std::size_t TranslatedLength(const char* begin, const char* end)
{
    const std::size_t raw = static_cast<std::size_t>(end - begin);
    return (raw >= 2 && end[-1] == '\n' && end[-2] == '\r') ? raw - 1 : raw;
}

// Counts the pieces of raw text in [begin, end). `begin` is where a piece starts;
// `end` is just after a line feed, or where a piece ends (the text after the last
// line feed then counts as a line of its own). Lines are counted in bulk by their
// line feeds, with the vector loops of `width` (one this machine runs: see
// RunnableVectorWidth); a line that may be longer than a piece is measured exactly.
std::int64_t CountPieces(const char* begin, const char* end, VectorWidth width);

}  // namespace pelkin
