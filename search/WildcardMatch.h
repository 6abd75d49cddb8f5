#pragma once

namespace pelkin {

// True when the whole of `text` matches `pattern`, byte by byte and case-sensitively:
// "*" matches any run of bytes (also empty, also holding '/'), "?" exactly one byte,
// every other byte only itself. No escapes, no sets. An empty pattern matches only
// an empty text. Allocates nothing and never recurses; costs at most the product
// of the two lengths. Both arguments are NUL-terminated.
bool WildcardMatch(const char* pattern, const char* text);

}  // namespace pelkin
