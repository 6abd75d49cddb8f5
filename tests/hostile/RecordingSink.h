#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/RowSink.h"

namespace pelkin::hostile {

// Keeps every row it receives, in order.
class RecordingSink : public RowSink {
public:
    void AddRow(std::string_view rowText) override;
    const std::vector<std::string>& Rows() const { return m_arrRows; }

private:
    std::vector<std::string> m_arrRows;
};

// Rows as one string for the trip from a child process: each row ends in a
// NUL byte (a row text never holds one).
std::string PackRows(const std::vector<std::string>& rows);
std::vector<std::string> UnpackRows(std::string_view packed);

// Rows rendered one a line with the bytes 0x01, LF and non-ASCII escaped,
// for readable failure messages.
std::string RenderRows(const std::vector<std::string>& rows);

}  // namespace pelkin::hostile
