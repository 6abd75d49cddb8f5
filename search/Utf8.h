#pragma once

#include <cstddef>
#include <string_view>

namespace pelkin {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at text[pos], with its
// code point in `codePoint`; 0 when the byte there starts none (an invalid byte, which
// counts as a character of its own). Overlong forms, surrogates and values past
// U+10FFFF are not well-formed. Requires pos < text.size().
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint);

// True when text[pos] starts a character: it is not inside a well-formed multi-byte
// sequence. Every position of an invalid byte is a start. Requires pos <= text.size().
bool IsCharacterStart(std::string_view text, std::size_t pos);

// Writes the UTF-8 encoding of a code point (at most U+10FFFF, no surrogate) at `out`
// and returns the position after it (at most 4 bytes further).
char* EncodeUtf8(char32_t codePoint, char* out);

}  // namespace pelkin
