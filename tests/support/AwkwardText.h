#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin::test {

// One piece as reading the file in text mode gives it, NUL bytes included.
struct ModelPiece {
    std::int64_t number = 0;
    std::string text;
};

// The pieces of a file's raw bytes, made the slow obvious way: translate the
// whole text first (0x1A ends it, CR before LF dropped), then cut it like fgets
// with a 2048-byte buffer.
std::vector<ModelPiece> ModelPieces(std::string_view raw);

// The line the matcher sees: a piece up to its first NUL.
std::string_view LineOf(std::string_view piece);

// A file of awkward lines: CR LF and lone CR, NUL, 0x01, lines near and at
// multiples of the piece size, long lines, `needle` sprinkled in (also across
// piece boundaries), sometimes a 0x1A and sometimes no final line feed.
std::string AwkwardText(std::mt19937& random, std::string_view needle, std::size_t lines);

}  // namespace pelkin::test
