#pragma once

#include <string>
#include <string_view>

namespace pelkin {

// Unicode's simple lower-case mapping of one code point (itself when it has none).
char32_t SimpleLowerCase(char32_t codePoint);

// Replaces `folded` with `text` lower-cased character by character: every well-formed
// UTF-8 character by SimpleLowerCase, every byte that is not part of one kept as it is.
// The length may change (U+0130 becomes "i", U+023A grows to three bytes). Allocates
// nothing once `folded` has capacity for the result.
void FoldCase(std::string_view text, std::string& folded);

}  // namespace pelkin
