#include "cli/RowPrinter.h"

namespace pelkin {

RowPrinter::RowPrinter(OutputBuffer& out, bool rawRows) : m_out(out), m_bRawRows(rawRows) {}

void RowPrinter::AddRow(std::string_view rowText)
{
    ++m_nRows;
    if (m_bRawRows) {
        m_out.Append(rowText);
        m_out.Append('\0');
        return;
    }
    // A match row has a separator after the path and one after the line number.
    const std::size_t first = rowText.find(FIELD_SEPARATOR);
    const std::size_t second = first == std::string_view::npos ? first : rowText.find(FIELD_SEPARATOR, first + 1);
    if (second == std::string_view::npos) {
        m_out.Append(rowText);
        m_out.Append('\n');
        return;
    }
    m_out.Append(rowText.substr(0, first));
    m_out.Append(':');
    m_out.Append(rowText.substr(first + 1, second - first - 1));
    m_out.Append(':');
    const std::string_view text = rowText.substr(second + 1);
    m_out.Append(text);
    if (text.empty() || text.back() != '\n')
        m_out.Append('\n');
}

}  // namespace pelkin
