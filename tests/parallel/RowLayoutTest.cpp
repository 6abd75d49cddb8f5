// The workers lay rows out when the run is given a row layout: the rows, their
// order and their first fields stay those of one thread, rows the layout leaves go
// to the sink in their place, the held rows keep their limit, and a stop ends the
// runs handed on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>

#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "tests/support/LayingOutSink.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::LayingOutSink;
using test::RecordingSink;
using test::TempDir;

// Files of many rows each (several chunks of held rows), a few without any, and a
// FIFO, whose open-failure row stands among them.
SearchRequest ManyRowsTree(const TempDir& dir)
{
    for (int i = 0; i < 24; ++i) {
        std::string lines;
        const int rows = i % 5 == 0 ? 0 : 3000 * (i % 4 + 1);
        for (int row = 0; row < rows; ++row)
            lines += "needle " + std::string(static_cast<std::size_t>(row % 97), 'x') + "\n";
        lines += "hay\n";
        std::string name = "f";  // built in steps: gcc 12 warns wrongly on "f" + std::string
        name += std::to_string(i);
        dir.WriteFile(name + ".txt", lines);
    }
    EXPECT_EQ(mkfifo((dir / "f7.fifo").c_str(), 0644), 0);
    return SearchRequest{"needle", dir.Path(), "*", true, false};
}

struct LayoutCase {
    const char* name;
    int threads;
    std::size_t leaveEvery;  // rows of a length divisible by this go to AddFileRow
    std::size_t heldRowLimit;
    bool keepChunks = false;  // the layout takes the chunks' buffers
};

void PrintTo(const LayoutCase& layoutCase, std::ostream* out)
{
    *out << layoutCase.name;
}

class RowLayoutRun : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RowLayoutRun, GivesTheOneThreadRowsLaidOutInRuns)
{
    const LayoutCase& layoutCase = GetParam();
    TempDir dir;
    const SearchRequest request = ManyRowsTree(dir);
    RecordingSink oneThread;
    RunSearch(request, oneThread);

    LayingOutSink sink(layoutCase.leaveEvery, layoutCase.keepChunks);
    ParallelReport report;
    RunParallelSearch(request, sink, {},
                      ParallelSettings{.threads = layoutCase.threads, .heldRowLimit = layoutCase.heldRowLimit,
                                       .report = &report, .layout = &sink});
    EXPECT_EQ(sink.rows, oneThread.rows);
    EXPECT_EQ(sink.firstFieldLengths, oneThread.firstFieldLengths);
    EXPECT_TRUE(sink.countsAgree);
    EXPECT_GT(sink.runs, 1U);
    // Files of thousands of rows: most rows follow one of their own file in their run.
    EXPECT_TRUE(sink.sameFileAgrees);
    EXPECT_GT(sink.sameFileRows, sink.laidOutRows / 2);
    EXPECT_TRUE(sink.runsInKeptChunks);
    EXPECT_TRUE(sink.RowsKeptIntact());
    // Open-failure rows go to the sink's AddOpenFailedRow, with their errno, in their turn.
    if (layoutCase.leaveEvery == 0)
        EXPECT_EQ(sink.laidOutRows, oneThread.rows.size() - 1);
    else
        EXPECT_LT(sink.laidOutRows, oneThread.rows.size());
    EXPECT_LE(report.peakHeldBytes, layoutCase.heldRowLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowLayoutRun,
                         ::testing::Values(LayoutCase{"EveryRowTwoThreads", 2, 0, 64 << 20},
                                           LayoutCase{"SomeRowsLeftEightThreads", 8, 5, 64 << 20},
                                           LayoutCase{"EveryRowWithin1MiB", 8, 0, 1 << 20},
                                           LayoutCase{"SomeRowsLeftWithin1MiB", 3, 3, 1 << 20},
                                           LayoutCase{"ChunksKeptEightThreads", 8, 0, 64 << 20, true},
                                           LayoutCase{"SomeRowsLeftChunksKeptWithin1MiB", 3, 3, 1 << 20, true}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(RowLayout, AStopAfterARunHandsOnNothingMore)
{
    TempDir dir;
    const SearchRequest request = ManyRowsTree(dir);
    std::atomic<bool> stop{false};
    struct StoppingSink : LayingOutSink {
        std::atomic<bool>* stop = nullptr;
        std::size_t afterStop = 0;  // calls that came once the stop was set
        void AddLaidOut(std::string_view laidOut, std::size_t rows) override
        {
            afterStop += *stop;
            LayingOutSink::AddLaidOut(laidOut, rows);
            *stop = true;
        }
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            afterStop += *stop;
            LayingOutSink::AddFileRow(rowText, firstFieldLength);
        }
    } sink;
    sink.stop = &stop;
    SearchSettings settings;
    settings.stop = &stop;
    RunParallelSearch(request, sink, settings, ParallelSettings{.threads = 4, .layout = &sink});
    EXPECT_EQ(sink.runs, 1U);
    EXPECT_EQ(sink.afterStop, 0U);
}

}  // namespace
}  // namespace pelkin
