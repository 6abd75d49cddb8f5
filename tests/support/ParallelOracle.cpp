/*
 * Runs one search request through RunParallelSearch under several thread counts and compares what
 * each run recorded with the rows of a one-thread run. ParallelDifference goes through
 * ORACLE_THREADS with a plain RecordingSink, then through LAYOUT_RUNS with a LayingOutSink that
 * also keeps flags about the calls it got, and it stops at the first mismatch. Difference words a
 * mismatch through Show. An empty string means agreement all the way up to ThrowIfParallelDiffers,
 * which turns any other text into an exception.
 */
#include "tests/support/ParallelOracle.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "search/ParallelSearch.h"
#include "tests/support/LayingOutSink.h"

namespace pelkin::test {

namespace {

void Show(std::ostream& out, const RecordingSink& sink, std::size_t row)
{
    // The index may equal a sink's size: Difference passes such a row when one run's rows are only
    // the beginning of the other's.
    if (row >= sink.rows.size())
        out << "(no row)";
    else
        out << '"' << Readable(sink.rows[row]) << "\" (first field " << sink.firstFieldLengths[row] << ')';
}

// The thread counts also checked with a row layout, how often it leaves a row as it
// is, and whether it keeps the chunks' buffers.
constexpr struct {
    int threads;
    std::size_t leaveEvery;
    bool keepChunks;
} LAYOUT_RUNS[] = {{3, 7, false}, {64, 0, true}};

std::string Difference(const RecordingSink& sink, const RecordingSink& oneThread, int threads, const char* how)
{
    if (sink.rows == oneThread.rows && sink.firstFieldLengths == oneThread.firstFieldLengths)
        return "";
    std::size_t row = 0;
    // Ends at the first row whose text or first field length differs, or at the end of the shorter
    // list. With 5 rows against 7 whose first 5 agree, row is 5 and Show prints "(no row)" for the
    // shorter side.
    while (row < std::min(sink.rows.size(), oneThread.rows.size()) && sink.rows[row] == oneThread.rows[row] &&
           sink.firstFieldLengths[row] == oneThread.firstFieldLengths[row])
        ++row;
    std::ostringstream out;
    out << "with " << threads << " threads" << how << ", " << sink.rows.size() << " rows against one thread's "
        << oneThread.rows.size() << "; row " << row << " is ";
    Show(out, sink, row);
    out << ", one thread's ";
    Show(out, oneThread, row);
    return out.str();
}

}  // namespace

std::string ParallelDifference(const SearchRequest& request, const RecordingSink& oneThread,
                               const SearchSettings& settings)
{
    for (const int threads : ORACLE_THREADS) {
        RecordingSink sink;
        RunParallelSearch(request, sink, settings, ParallelSettings{.threads = threads});
        if (std::string difference = Difference(sink, oneThread, threads, ""); !difference.empty())
            return difference;
    }
    for (const auto& run : LAYOUT_RUNS) {
        // Each run gets a new sink, because rows and flags left from a run before would spoil the
        // comparison.
        LayingOutSink sink(run.leaveEvery, run.keepChunks);
        RunParallelSearch(request, sink, settings, ParallelSettings{.threads = run.threads, .layout = &sink});
        if (std::string difference = Difference(sink, oneThread, run.threads, " and a row layout"); !difference.empty())
            return difference;
        // The sink's own flags are looked at only after the rows proved equal, so these messages
        // speak of how the rows were handed over, not of what they hold.
        const std::string with = "with " + std::to_string(run.threads) + " threads and a row layout, ";
        if (!sink.countsAgree)
            return with + "a run of rows held another count than it said";
        if (!sink.sameFileAgrees)
            return with + "a row laid out as of the same file as the row before had another first field";
        if (!sink.runsInKeptChunks || !sink.RowsKeptIntact())
            return with + "the rows in the chunks kept did not stay as they were handed on";
    }
    return "";
}

void ThrowIfParallelDiffers(const SearchRequest& request, const RecordingSink& oneThread,
                            const SearchSettings& settings)
{
    const std::string difference = ParallelDifference(request, oneThread, settings);
    if (!difference.empty())
        throw std::runtime_error("the parallel search differs: " + difference);
}

}  // namespace pelkin::test
