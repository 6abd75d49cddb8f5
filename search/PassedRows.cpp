#include "search/PassedRows.h"

namespace pelkin {

CPassedRows::CPassedRows(RowSink& sink, RowLayout* layout, std::size_t skip)
    : m_sink(sink), m_pLayout(layout), m_nSkip(skip)
{
}

CPassedRows::~CPassedRows() = default;

template <typename Call>
void CPassedRows::Pass(Call call)
{
    if (m_nSkip > 0) {
        --m_nSkip;
        return;
    }
    m_bInSink = true;
    call();
    m_bInSink = false;
    ++m_nPassed;
}

void CPassedRows::AddRow(std::string_view rowText)
{
    Pass([&] { m_sink.AddRow(rowText); });
}

void CPassedRows::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Pass([&] { m_sink.AddFileRow(rowText, firstFieldLength); });
}

void CPassedRows::AddOpenFailedRow(std::string_view rowText, std::string_view path, int error)
{
    Pass([&] { m_sink.AddOpenFailedRow(rowText, path, error); });
}

void CPassedRows::SkipSinkFile(std::string_view path)
{
    Pass([&] { m_sink.SkipSinkFile(path); });
}

void CPassedRows::Idle()
{
    m_sink.Idle();
}

void CPassedRows::Between()
{
    m_sink.Between();
}

void CPassedRows::AddContextRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Pass([&] { m_sink.AddContextRow(rowText, firstFieldLength); });
}

void CPassedRows::AddContextBreak()
{
    Pass([&] { m_sink.AddContextBreak(); });
}

void CPassedRows::AddUnmatchedFile(std::string_view path)
{
    Pass([&] { m_sink.AddUnmatchedFile(path); });
}

void CPassedRows::AddUnlistedFolder(std::string_view path, int error)
{
    Pass([&] { m_sink.AddUnlistedFolder(path, error); });
}

bool CPassedRows::LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                         std::string& out) const
{
    return m_pLayout->LayOut(rowText, firstFieldLength, sameFile, out);
}

// Only a search on several threads lays rows out, and it skips none.
void CPassedRows::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    m_bInSink = true;
    m_pLayout->AddLaidOut(laidOut, rows);
    m_bInSink = false;
    m_nPassed += rows;
}

std::string_view CPassedRows::TakeChunk(std::string& chunk)
{
    m_bInSink = true;
    const std::string_view bytes = m_pLayout->TakeChunk(chunk);
    m_bInSink = false;
    return bytes;
}

}  // namespace pelkin
