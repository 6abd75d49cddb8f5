#include "tests/support/ParallelOracle.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "search/ParallelSearch.h"

namespace pelkin::test {

namespace {

void Show(std::ostream& out, const RecordingSink& sink, std::size_t row)
{
    if (row >= sink.rows.size())
        out << "(no row)";
    else
        out << '"' << Readable(sink.rows[row]) << "\" (first field " << sink.firstFieldLengths[row] << ')';
}

}  // namespace

std::string ParallelDifference(const SearchRequest& request, const RecordingSink& oneThread,
                               const SearchSettings& settings)
{
    for (const int threads : ORACLE_THREADS) {
        RecordingSink sink;
        RunParallelSearch(request, sink, settings, ParallelSettings{.threads = threads});
        if (sink.rows == oneThread.rows && sink.firstFieldLengths == oneThread.firstFieldLengths)
            continue;
        std::size_t row = 0;
        while (row < std::min(sink.rows.size(), oneThread.rows.size()) && sink.rows[row] == oneThread.rows[row] &&
               sink.firstFieldLengths[row] == oneThread.firstFieldLengths[row])
            ++row;
        std::ostringstream out;
        out << "with " << threads << " threads, " << sink.rows.size() << " rows against one thread's "
            << oneThread.rows.size() << "; row " << row << " is ";
        Show(out, sink, row);
        out << ", one thread's ";
        Show(out, oneThread, row);
        return out.str();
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
