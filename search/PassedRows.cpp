#include "search/PassedRows.h"

namespace pelkin {

CPassedRows::CPassedRows(RowSink& sink, RowLayout* layout, std::size_t skip)
    : m_sink(sink), m_pLayout(layout), m_nSkip(skip)
{
}

CPassedRows::~CPassedRows() = default;

// Whether the next row is one the sink already has.
bool CPassedRows::Skipped()
{
    if (m_nSkip == 0)
        return false;
    --m_nSkip;
    return true;
}

void CPassedRows::AddRow(std::string_view rowText)
{
    if (Skipped())
        return;
    m_bInSink = true;
    m_sink.AddRow(rowText);
    m_bInSink = false;
    ++m_nPassed;
}

void CPassedRows::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    if (Skipped())
        return;
    m_bInSink = true;
    m_sink.AddFileRow(rowText, firstFieldLength);
    m_bInSink = false;
    ++m_nPassed;
}

bool CPassedRows::LayOut(std::string_view rowText, std::size_t firstFieldLength, std::string& out) const
{
    return m_pLayout->LayOut(rowText, firstFieldLength, out);
}

// Only a search on several threads lays rows out, and it skips none.
void CPassedRows::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    m_bInSink = true;
    m_pLayout->AddLaidOut(laidOut, rows);
    m_bInSink = false;
    m_nPassed += rows;
}

}  // namespace pelkin
