#pragma once

#include <string_view>

#include "cli/OutputBuffer.h"

namespace pelkin {

// Writes the program's messages to standard error as "pelkin-find: MESSAGE" lines,
// each in one write. What the output holds back is written first, so that where both
// streams go to one place (a terminal, 2>&1) each message stands in its place among
// the rows.
class ErrorReport {
public:
    ErrorReport(OutputBuffer& out, int fd);

    void Say(std::string_view message);

private:
    OutputBuffer& m_out;
    int m_fd;
};

}  // namespace pelkin
