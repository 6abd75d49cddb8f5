#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "search/RowLayout.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::test {

// A recording sink that is its own row layout: it lays out each row as its length,
// its first field's length, whether it is of the same file as the row before and
// its bytes, and records the rows of each run it gets back as though each had come
// by AddFileRow, so its rows compare with a plain recording sink's. It leaves every
// row whose text has a length divisible by `leaveEvery` to AddFileRow (0: none), so
// that runs are broken now and then. With `keepChunks` it takes the buffer of every
// chunk and keeps it, and reads each run again at the end (RowsKeptIntact).
class LayingOutSink : public RecordingSink, public RowLayout {
public:
    explicit LayingOutSink(std::size_t leaveEvery = 0, bool keepChunks = false)
        : m_nLeaveEvery(leaveEvery), m_bKeepChunks(keepChunks)
    {
    }

    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;
    std::string_view TakeChunk(std::string& chunk) override;

    // With keepChunks: every run read again from the chunks kept gives the rows it gave.
    bool RowsKeptIntact() const;

    std::size_t laidOutRows = 0;   // rows that came laid out
    std::size_t runs = 0;          // runs of them
    std::size_t sameFileRows = 0;  // rows laid out as of the same file as the row before
    bool countsAgree = true;       // every run held as many rows as it said
    bool sameFileAgrees = true;    // each such row had the first field of the row before, in its run
    bool runsInKeptChunks = true;  // with keepChunks: every run lay in the chunk last kept

private:
    struct Run {
        std::string_view bytes;
        std::size_t firstRow;
    };
    // The rows of a run as AddFileRow takes them; false when the bytes do not hold a row each.
    bool ReadRun(std::string_view laidOut, std::vector<std::string>& rowsRead, std::vector<std::size_t>& lengths);

    std::size_t m_nLeaveEvery;
    bool m_bKeepChunks;
    std::deque<std::string> m_kept;
    std::vector<Run> m_runs;
};

}  // namespace pelkin::test
