#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelkin {

// How reading a file in text mode sees its raw bytes, for the code that works on
// raw blocks: a CR directly before LF is dropped, other CRs stay, END_OF_TEXT
// ends the text, and a line longer than a piece is cut into pieces.

// The byte that ends the text of a file: it and everything after it are never read.
inline constexpr char END_OF_TEXT = '\x1A';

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

// Just after the first line feed in [from, end), or `end`.
inline const char* LineEndFrom(const char* from, const char* end)
{
    const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
    return lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
}

// Just after the last line feed in [begin, end), or `begin` when there is none.
inline const char* LineStartBefore(const char* begin, const char* end)
{
    const void* lf = memrchr(begin, '\n', static_cast<std::size_t>(end - begin));
    return lf != nullptr ? static_cast<const char*>(lf) + 1 : begin;
}

}  // namespace pelkin
