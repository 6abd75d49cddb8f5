/*
 * Forwards rows to a sink and counts those it took, so that a search broken off part way can be
 * followed by another that drops as many from its start. This works only if both make the same
 * calls in the same order.
 */
#include "search/PassedRows.h"

namespace pelkin {

PassedRows::PassedRows(RowSink& sink, RowLayout* layout, std::size_t skip)
    : m_sink(sink), m_pLayout(layout), m_nSkip(skip)
{
}

PassedRows::~PassedRows() = default;

// With a skip of 3, the first three calls are dropped and the fourth reaches the sink. Breaks and
// skipped files count like rows.
template <typename Call>
void PassedRows::Pass(Call call)
{
    if (m_nSkip > 0) {
        --m_nSkip;
        return;
    }
    // If the call throws, the flag stays set and the row stays uncounted.
    m_bInSink = true;
    call();
    m_bInSink = false;
    ++m_nPassed;
}

void PassedRows::AddRow(std::string_view rowText)
{
    Pass([&] { m_sink.AddRow(rowText); });
}

void PassedRows::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Pass([&] { m_sink.AddFileRow(rowText, firstFieldLength); });
}

void PassedRows::AddOpenFailedRow(std::string_view rowText, std::string_view path, int error)
{
    Pass([&] { m_sink.AddOpenFailedRow(rowText, path, error); });
}

void PassedRows::SkipSinkFile(std::string_view path)
{
    Pass([&] { m_sink.SkipSinkFile(path); });
}

// Neither counted nor skipped, as it carries no row.
void PassedRows::Idle()
{
    m_sink.Idle();
}

void PassedRows::Between()
{
    m_sink.Between();
}

void PassedRows::AddContextRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Pass([&] { m_sink.AddContextRow(rowText, firstFieldLength); });
}

void PassedRows::AddContextBreak()
{
    Pass([&] { m_sink.AddContextBreak(); });
}

void PassedRows::AddUnmatchedFile(std::string_view path)
{
    Pass([&] { m_sink.AddUnmatchedFile(path); });
}

void PassedRows::AddUnlistedFolder(std::string_view path, int error)
{
    Pass([&] { m_sink.AddUnlistedFolder(path, error); });
}

bool PassedRows::LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                         std::string& out) const
{
    // Workers call this, so it leaves alone the flag and the count, which the caller's thread
    // changes.
    return m_pLayout->LayOut(rowText, firstFieldLength, sameFile, out);
}

// Only a search on several threads lays rows out, and it skips none.
void PassedRows::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    m_bInSink = true;
    m_pLayout->AddLaidOut(laidOut, rows);
    m_bInSink = false;
    // Counted by rows, not as one call: the one-thread search that may follow has no layout and
    // passes them singly.
    m_nPassed += rows;
}

std::string_view PassedRows::TakeChunk(std::string& chunk)
{
    m_bInSink = true;
    const std::string_view bytes = m_pLayout->TakeChunk(chunk);
    m_bInSink = false;
    return bytes;
}

}  // namespace pelkin
