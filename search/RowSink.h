#pragma once

#include <string_view>

namespace pelkin {

// Separates the fields of a row text and of a heading string.
inline constexpr char FIELD_SEPARATOR = '\x01';

// Receives the rows of a search run, one at a time, in the order they are made.
// The text is only valid during the call: a sink copies what it keeps.
// A row text never holds a NUL byte.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void AddRow(std::string_view rowText) = 0;
};

}  // namespace pelkin
