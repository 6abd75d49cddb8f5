// Deep trees: no crash, a small fixed number of open descriptors whatever the
// depth, and every file is found, however long its path.
#include <climits>
#include <cstdio>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

class DepthTest : public HostileTest {};

// A walk that held one descriptor open per level would run out long before level 200 under the
// limit of 32, so a complete set of rows shows that descriptors are given back on the way down.
TEST_F(DepthTest, TwoHundredLevelsUnderThirtyTwoOpenFilesAreFoundCompletely)
{
    std::vector<std::string> files = BuildDeepChain(Root(), 200, "d", "f.txt", "needle\n");

    IsolatedOutcome outcome =
        SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 30, .maxOpenFiles = 32});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    std::vector<std::string> expected;
    for (const auto& file : files)
        expected.push_back(MatchRow(file, 1, "needle\n"));
    EXPECT_EQ(Sorted(UnpackRows(outcome.output)), Sorted(expected));
}

TEST_F(DepthTest, ThreeThousandLevelsPastThePathLimitAreFoundCompletely)
{
    std::vector<std::string> files = BuildDeepChain(Root(), 3000, "d", "f.txt", "needle\n");
    // Guards the premise of the test: past PATH_MAX the kernel refuses the full path in a single
    // call, so the deepest files can only be reached in shorter steps.
    ASSERT_GT(files.back().size(), static_cast<size_t>(PATH_MAX));

    IsolatedOutcome outcome =
        SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 60, .maxOpenFiles = 32});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    std::vector<std::string> expected;
    for (const auto& file : files)
        expected.push_back(MatchRow(file, 1, "needle\n"));
    std::vector<std::string> rows = UnpackRows(outcome.output);
    EXPECT_EQ(rows.size(), expected.size());
    // The size check above reports the counts; comparing with == inside EXPECT_TRUE keeps a
    // failure from printing thousands of rows with very long paths.
    EXPECT_TRUE(Sorted(rows) == Sorted(expected)) << "some file lost, doubled or reported as not openable";
    std::printf("[ figures  ] 3000 levels, paths up to %zu bytes: %zu rows\n", files.back().size(), rows.size());
}

}  // namespace
}  // namespace pelkin::hostile
