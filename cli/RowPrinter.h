#pragma once

#include <cstddef>
#include <string_view>

#include "cli/OutputBuffer.h"
#include "search/RowSink.h"

namespace pelkin {

// Prints the rows of a search run, in one of two forms:
// raw, each row text as made followed by one NUL byte; or readable, a match row as
// PATH:LINE:TEXT ending in one line feed (the text's own, or one added), any other
// row (an open-failure row) as its text and a line feed.
class RowPrinter : public RowSink {
public:
    RowPrinter(OutputBuffer& out, bool rawRows);

    void AddRow(std::string_view rowText) override;

    std::size_t RowCount() const { return m_nRows; }

private:
    OutputBuffer& m_out;
    bool m_bRawRows;
    std::size_t m_nRows = 0;
};

}  // namespace pelkin
