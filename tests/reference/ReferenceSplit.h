#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin::reference {

// Oracle for splitting a row text or heading string: n separators (0x01)
// give n + 1 fields, empty ones included, in order.
std::vector<std::string> ReferenceSplitFields(std::string_view text);

// Oracle for a row text whose first field is given by its length (at most the
// text's length, a separator or the end there): those bytes, whatever they hold,
// then the split of what follows the separator.
std::vector<std::string> ReferenceFieldsGivenFirst(std::string_view text, std::size_t firstFieldLength);

}  // namespace pelkin::reference
