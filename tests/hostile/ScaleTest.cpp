// A wide tree of many small files: walked with memory that grows with the
// collected paths and nothing else.
#include <cstdio>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

// Counts rows and keeps none, so the sink adds no memory of its own.
class CountingSink : public RowSink {
public:
    void AddRow(std::string_view rowText) override
    {
        ++m_nRows;
        m_nBytes += rowText.size();
    }
    long m_nRows = 0;
    long m_nBytes = 0;
};

class ScaleTest : public HostileTest {};

TEST_F(ScaleTest, TwoHundredThousandFilesAreWalkedInBoundedMemory)
{
    // Release: 200 folders of 1000 files; sanitized builds a quarter of that.
    const int folders = SanitizedBuild() ? 50 : 200;
    const long files = BuildWideTree(Root(), folders, 1000, "needle\n");
    // Every path: root + "/dNNN/fNNNNN.txt".
    const long pathBytes = files * static_cast<long>(Root().size() + 16);
    SearchRequest request = RequestFor("needle");

    IsolatedOutcome outcome = RunIsolated({.timeLimitSeconds = 240}, [&request] {
        CountingSink sink;
        ResetPeakResident();
        long before = StatusKilobytes("VmHWM");
        RunSearch(request, sink);
        long after = StatusKilobytes("VmHWM");
        char figures[64];
        std::snprintf(figures, sizeof figures, "%ld %ld %ld", sink.m_nRows, before, after);
        return std::string(figures);
    });

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    long rows = 0;
    long before = 0;
    long after = 0;
    ASSERT_EQ(std::sscanf(outcome.output.c_str(), "%ld %ld %ld", &rows, &before, &after), 3);
    EXPECT_EQ(rows, files);
    long growthKb = after - before;
    std::printf("[ figures  ] %ld files, %ld kB of path bytes: peak resident %ld kB -> %ld kB "
                "(+%ld kB, %.1f bytes per file beyond its path)\n",
                files, pathBytes / 1024, before, after, growthKb,
                (growthKb * 1024.0 - pathBytes) / static_cast<double>(files));
    if (!SanitizedBuild()) {
        EXPECT_LT(growthKb * 1024, 4 * pathBytes + (64L << 20)) << "memory grows beyond the paths";
    }
}

}  // namespace
}  // namespace pelkin::hostile
