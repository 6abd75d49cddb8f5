/*
 * Writes rows into a buffer as a fixed head followed by the row's bytes, and reads them back to
 * check what became of them on the way. LayOut appends one row; TakeChunk may take over the filled
 * buffer; AddLaidOut decodes a run, updates the public counters and flags, and passes its rows to
 * AddFileRow. RowsKeptIntact decodes the kept runs once more and compares them with the recorded
 * rows.
 */
#include "tests/support/LayingOutSink.h"

#include <cstring>
#include <functional>

namespace pelkin::test {

namespace {

struct Head {
    std::size_t length;
    std::size_t firstFieldLength;
    std::size_t sameFile;
};

}  // namespace

bool LayingOutSink::LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                           std::string& out) const
{
    // Decided before anything is appended, so a row left out leaves the buffer as it was. With 7,
    // rows of 0, 7 or 14 bytes are left.
    if (m_nLeaveEvery != 0 && rowText.size() % m_nLeaveEvery == 0)
        return false;
    const Head head{rowText.size(), firstFieldLength, sameFile};
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    out.append(rowText);
    return true;
}

bool LayingOutSink::ReadRun(std::string_view laidOut, std::vector<std::string>& rowsRead,
                            std::vector<std::size_t>& lengths)
{
    while (laidOut.size() >= sizeof(Head)) {
        Head head;
        // Copied out because a head follows row text of any length and may not be aligned.
        std::memcpy(&head, laidOut.data(), sizeof head);
        laidOut.remove_prefix(sizeof head);
        const std::string_view row = laidOut.substr(0, head.length);
        if (head.sameFile != 0) {
            ++sameFileRows;
            // The row before is looked up within this run only, so a run that opens with a
            // same-file row clears the flag.
            sameFileAgrees = sameFileAgrees && !rowsRead.empty() &&
                             row.substr(0, head.firstFieldLength) ==
                                 std::string_view(rowsRead.back()).substr(0, lengths.back());
        }
        rowsRead.emplace_back(row);
        lengths.push_back(head.firstFieldLength);
        laidOut.remove_prefix(std::min(head.length, laidOut.size()));
    }
    return laidOut.empty();
}

void LayingOutSink::AddLaidOut(std::string_view laidOut, std::size_t rowCount)
{
    if (m_bKeepChunks) {
        // std::less orders pointers into different buffers consistently, which the plain operator
        // does not promise.
        const std::less<const char*> before;
        runsInKeptChunks = runsInKeptChunks && !m_kept.empty() &&
                           !before(laidOut.data(), m_kept.back().data()) &&
                           !before(m_kept.back().data() + m_kept.back().size(), laidOut.data() + laidOut.size());
        // Must come before the rows are added below, while rows.size() is still the index of this
        // run's first row.
        m_runs.push_back(Run{laidOut, rows.size()});
    }
    std::vector<std::string> rowsRead;
    std::vector<std::size_t> lengths;
    const bool whole = ReadRun(laidOut, rowsRead, lengths);
    countsAgree = countsAgree && whole && rowsRead.size() == rowCount;
    for (std::size_t row = 0; row < rowsRead.size(); ++row)
        AddFileRow(rowsRead[row], lengths[row]);
    laidOutRows += rowsRead.size();
    ++runs;
}

std::string_view LayingOutSink::TakeChunk(std::string& chunk)
{
    if (!m_bKeepChunks)
        return chunk;
    // A deque does not move its elements when it grows at the end, so views into earlier chunks
    // stay valid, even for short strings held inside the string object.
    m_kept.push_back(std::move(chunk));
    return m_kept.back();
}

bool LayingOutSink::RowsKeptIntact() const
{
    // ReadRun changes counters and flags, so a separate sink does the reading and this one's
    // results stay untouched.
    LayingOutSink reader;
    for (const Run& run : m_runs) {
        std::vector<std::string> rowsRead;
        std::vector<std::size_t> lengths;
        if (!reader.ReadRun(run.bytes, rowsRead, lengths))
            return false;
        for (std::size_t row = 0; row < rowsRead.size(); ++row)
            if (run.firstRow + row >= rows.size() || rows[run.firstRow + row] != rowsRead[row])
                return false;
    }
    return true;
}

}  // namespace pelkin::test
