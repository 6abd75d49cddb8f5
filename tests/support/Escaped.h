#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::test {

// "\xNN" for one byte (NN in upper-case hexadecimal).
std::string HexEscape(unsigned char byte);

// Printable form of arbitrary bytes for failure messages: every byte outside
// 0x20..0x7E, and the backslash, as \xNN.
std::string Escaped(std::string_view bytes);

// Every row Escaped, one a line.
std::string EscapedRows(const std::vector<std::string>& rows);

// Where two lists of rows first differ, Escaped, for a failure message; empty when
// they are equal.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& want);

}  // namespace pelkin::test
