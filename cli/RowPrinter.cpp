#include "cli/RowPrinter.h"

namespace pelkin {

namespace {

// Position of the separator that ends a match row's path: the first one followed by
// decimal digits alone and another separator (a path or a line may hold separators
// too); npos when the row has no such field, as an open-failure row has not.
std::size_t PathEnd(std::string_view rowText)
{
    for (std::size_t sep = rowText.find(FIELD_SEPARATOR); sep != std::string_view::npos;
         sep = rowText.find(FIELD_SEPARATOR, sep + 1)) {
        std::size_t digit = sep + 1;
        while (digit < rowText.size() && rowText[digit] >= '0' && rowText[digit] <= '9')
            ++digit;
        if (digit > sep + 1 && digit < rowText.size() && rowText[digit] == FIELD_SEPARATOR)
            return sep;
    }
    return std::string_view::npos;
}

}  // namespace

RowPrinter::RowPrinter(OutputBuffer& out, bool rawRows) : m_out(out), m_bRawRows(rawRows) {}

void RowPrinter::AddRow(std::string_view rowText)
{
    Print(rowText, m_bRawRows ? std::string_view::npos : PathEnd(rowText));
}

void RowPrinter::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    const bool endsAtSeparator = firstFieldLength < rowText.size() && rowText[firstFieldLength] == FIELD_SEPARATOR;
    if (!endsAtSeparator && firstFieldLength != rowText.size()) {
        AddRow(rowText);  // not a length this row can have
        return;
    }
    Print(rowText, endsAtSeparator ? firstFieldLength : std::string_view::npos);
}

void RowPrinter::Print(std::string_view rowText, std::size_t pathEnd)
{
    const std::size_t first = pathEnd;
    ++m_nRows;
    if (m_bRawRows) {
        m_out.Append(rowText);
        m_out.Append('\0');
        return;
    }
    // A match row has a separator after the path and one after the line number.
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
