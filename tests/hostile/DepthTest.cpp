// Deep trees: no crash, a small fixed number of open listings whatever the
// depth, and every file whose path the system can still open is found.
#include <algorithm>
#include <climits>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

class DepthTest : public HostileTest {};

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

TEST_F(DepthTest, ThreeThousandLevelsPastThePathLimitEndWithEveryReachableFileFound)
{
    std::vector<std::string> files = BuildDeepChain(Root(), 3000, "d", "f.txt", "needle\n");
    ASSERT_GT(files.back().size(), static_cast<size_t>(PATH_MAX));

    IsolatedOutcome outcome =
        SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 60, .maxOpenFiles = 32});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    std::vector<std::string> rows = UnpackRows(outcome.output);
    size_t found = 0;
    size_t refused = 0;
    for (size_t level = 0; level < files.size(); ++level) {
        const std::string& file = files[level];
        bool openable = file.size() < PATH_MAX;
        std::string hit = MatchRow(file, 1, "needle\n");
        std::string failed = OpenFailedRow(file);
        size_t hits = std::count(rows.begin(), rows.end(), hit);
        size_t fails = std::count(rows.begin(), rows.end(), failed);
        if (openable) {
            EXPECT_EQ(hits, 1u) << "not found: level " << level + 1;
        } else {
            EXPECT_EQ(hits, 0u);
            EXPECT_LE(fails, 1u);
        }
        found += hits;
        refused += fails;
    }
    EXPECT_EQ(rows.size(), found + refused) << "rows for files that do not exist";
    std::printf("[ figures  ] 3000 levels: %zu files found, %zu reported as not openable, "
                "%zu beyond the path limit without a row\n",
                found, refused, files.size() - found - refused);
}

}  // namespace
}  // namespace pelkin::hostile
