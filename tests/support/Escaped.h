#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::test {

// Printable form of arbitrary bytes for failure messages: every byte outside
// 0x20..0x7E, and the backslash, as \xNN.
std::string Escaped(std::string_view bytes);

// Every row Escaped, one a line.
std::string EscapedRows(const std::vector<std::string>& rows);

}  // namespace pelkin::test
