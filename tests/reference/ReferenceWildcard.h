#pragma once

#include <string_view>

namespace pelkin::reference {

// Oracle for the wildcard test, written from its rules alone: "*" matches any
// run of bytes (also empty), "?" exactly one byte, every other byte itself,
// and the whole text must be matched. Dynamic programming, O(|pattern|·|text|).
bool ReferenceWildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace pelkin::reference
