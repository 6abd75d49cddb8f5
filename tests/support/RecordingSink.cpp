/*
 * Stores a copy of each row it is handed and renders rows as readable text. Both Add methods
 * append one entry to rows and one to firstFieldLengths, so that one index names the same row in
 * both vectors. Code that compares two sinks relies on this.
 */
#include "tests/support/RecordingSink.h"

#include "tests/support/Escaped.h"

namespace pelkin::test {

void RecordingSink::AddRow(std::string_view rowText)
{
    rows.emplace_back(rowText);
    firstFieldLengths.push_back(std::string_view::npos);
}

void RecordingSink::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    rows.emplace_back(rowText);
    firstFieldLengths.push_back(firstFieldLength);
}

std::string Readable(std::string_view row)
{
    std::string out;
    // Taken as unsigned, bytes from 0x80 up are not mistaken for control bytes below 0x20 where
    // char is signed; they pass through unchanged.
    for (unsigned char c : row) {
        if (c == static_cast<unsigned char>(FIELD_SEPARATOR)) {
            out += '|';
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += HexEscape(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string RecordingSink::Text() const
{
    std::string out;
    for (const std::string& row : rows) {
        out += Readable(row);
        out += '\n';
    }
    return out;
}

}  // namespace pelkin::test
