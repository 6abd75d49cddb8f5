/*
 * Collects rows as text and turns a list of them into one string and back, so that they can cross
 * a process boundary, or into readable lines for messages.
 */
#include "tests/hostile/RecordingSink.h"

#include <cstdio>

namespace pelkin::hostile {

void RecordingSink::AddRow(std::string_view rowText)
{
    m_arrRows.emplace_back(rowText);
}

// Each row is ended, not separated, by a NUL: {"a", ""} becomes "a\0\0", so empty rows survive. A
// row must hold no NUL of its own, which would split it.
std::string PackRows(const std::vector<std::string>& rows)
{
    std::string packed;
    for (const auto& row : rows) {
        packed += row;
        packed += '\0';
    }
    return packed;
}

std::vector<std::string> UnpackRows(std::string_view packed)
{
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < packed.size()) {
        size_t end = packed.find('\0', start);
        // A last row without its NUL is still taken.
        if (end == std::string_view::npos)
            end = packed.size();
        rows.emplace_back(packed.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

std::string RenderRows(const std::vector<std::string>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        // Unsigned, so that byte 0xC3 prints as \xC3 and is not sign-extended. A line feed inside
        // a row becomes \x0A, which keeps one line per row.
        for (unsigned char c : row) {
            if (c == 0x01) {
                out += " | ";
            } else if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace pelkin::hostile
