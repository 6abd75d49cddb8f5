#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::reference {

// Oracle for splitting a row text or heading string: n separators (0x01)
// give n + 1 fields, empty ones included, in order.
std::vector<std::string> ReferenceSplitFields(std::string_view text);

}  // namespace pelkin::reference
