#pragma once

#include <cstddef>
#include <string_view>

#include "cli/OutputBuffer.h"
#include "search/RowSink.h"

namespace pelkin {

// Prints the rows of a search run, in one of two forms:
// raw, each row text as made followed by one NUL byte; or readable, a match row as
// PATH:LINE:TEXT ending in one line feed (the text's own, or one added), any other
// row (an open-failure row) as its text and a line feed. Separator bytes in a path
// or a line print as they are.
class RowPrinter : public RowSink {
public:
    RowPrinter(OutputBuffer& out, bool rawRows);

    // A row whose path's end is not known: the number is taken to be the first
    // field of digits alone.
    void AddRow(std::string_view rowText) override;
    // A row whose path is exactly its first `firstFieldLength` bytes; the number
    // is the field after it. A row that is all path prints as it is.
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;

    std::size_t RowCount() const { return m_nRows; }

private:
    // Prints a row whose path ends at `pathEnd` (npos: it is no match row).
    void Print(std::string_view rowText, std::size_t pathEnd);

    OutputBuffer& m_out;
    bool m_bRawRows;
    std::size_t m_nRows = 0;
};

}  // namespace pelkin
