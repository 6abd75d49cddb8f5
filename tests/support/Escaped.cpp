/*
 * Turns arbitrary bytes into printable text and reports where two lists of rows part, so that a
 * failed comparison can be read.
 */
#include "tests/support/Escaped.h"

#include <cstdio>

namespace pelkin::test {

std::string HexEscape(unsigned char byte)
{
    // The escape takes four characters and a closing NUL, so it fits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    return hex;
}

std::string Escaped(std::string_view bytes)
{
    std::string out;
    // Taken as unsigned char, bytes from 0x80 up compare as large values instead of negative ones.
    // Escaping the backslash too keeps a literal \x01 in the text distinct from the byte 0x01.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += static_cast<char>(c);
        else
            out += HexEscape(c);
    }
    return out;
}

std::string EscapedRows(const std::vector<std::string>& rows)
{
    std::string out;
    for (const std::string& row : rows) {
        out += Escaped(row);
        out += '\n';
    }
    return out;
}

std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (got[i] != want[i])
            return "row " + std::to_string(i) + ":\n  got  " + Escaped(got[i]) + "\n  want " + Escaped(want[i]);
    }
    // Reached only when all rows up to the shorter length agree, so one list is the beginning of
    // the other.
    if (got.size() != want.size())
        return std::to_string(got.size()) + " rows where " + std::to_string(want.size()) + " were wanted";
    return "";
}

}  // namespace pelkin::test
