#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace pelkin::test {

// A file of awkward lines for the fast path: CR LF and lone CR, NUL, 0x01, lines
// near and at multiples of the piece size, lines longer than a read carries over,
// `needle` sprinkled in (also across piece boundaries), sometimes a 0x1A and
// sometimes no final line feed.
std::string AwkwardText(std::mt19937& random, std::string_view needle, std::size_t lines);

// AwkwardText with characters whose case folding is special, other multi-byte
// characters, truncated sequences, spaces and separators inserted at random.
std::string MixedText(std::mt19937& random, std::string_view needle);

}  // namespace pelkin::test
