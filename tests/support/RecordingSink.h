#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/RowSink.h"

namespace pelkin::test {

// Keeps every row it receives, in order, with the length of its first field
// when the row came with one (npos when it came by AddRow).
class RecordingSink : public RowSink {
public:
    void AddRow(std::string_view rowText) override;
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;

    // Every row with FIELD_SEPARATOR shown as '|', a line feed as "\n" and other
    // control bytes as \xNN, one row per line: easy to compare and to read in a failure.
    std::string Text() const;

    std::vector<std::string> rows;
    std::vector<std::size_t> firstFieldLengths;
};

// The readable form Text() gives one row.
std::string Readable(std::string_view row);

}  // namespace pelkin::test
