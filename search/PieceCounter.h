#pragma once

#include <cstddef>
#include <cstdint>

#include "search/TextMode.h"
#include "search/Vectorization.h"

namespace pelkin {

// Counts the pieces of raw text in [begin, end). `begin` is where a piece starts;
// `end` is just after a line feed, or where a piece ends (the text after the last
// line feed then counts as a line of its own). Lines are counted in bulk by their
// line feeds, with the vector loops of `width` (one this machine runs: see
// RunnableVectorWidth); a line that may be longer than a piece is measured exactly.
std::int64_t CountPieces(const char* begin, const char* end, VectorWidth width);
// The same, adding the line feeds of [begin, end) to `lineFeeds`.
std::int64_t CountPieces(const char* begin, const char* end, VectorWidth width, std::int64_t& lineFeeds);

}  // namespace pelkin
