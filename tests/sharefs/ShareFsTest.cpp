// The parallel search over the share stand-in: a folder behind a file system whose
// every request waits, as on a network share, or that fails some requests. Its rows
// are those of the one-thread search over the same mount, byte for byte, and while
// requests wait the run keeps more of them in flight. Skipped where nothing can be
// mounted (no /dev/fuse, no right to mount).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "tests/parallel/RandomTree.h"
#include "tests/sharefs/ShareMount.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

constexpr int kRequestsPerTree = 2;

// A scratch folder holding the tree (root/) and the mount point (share/).
struct Scratch {
    test::TempDir dir{"/tmp"};
    std::string root = dir.MakeDir("root");
    std::string share = dir.MakeDir("share");
};

struct Delay {
    const char* name;
    long microseconds;
};

void PrintTo(const Delay& delay, std::ostream* out)
{
    *out << delay.name;
}

// The generated trees hold chains of folders thousands deep, whose listings can only
// follow one another: their delay is the smallest a share has.
class ShareOracle : public ::testing::TestWithParam<std::tuple<Delay, unsigned>> {};

TEST_P(ShareOracle, RowsAreThoseOfOneThread)
{
    const auto& [delay, seed] = GetParam();
    Scratch scratch;
    test::BuildRandomTree(scratch.root, seed);
    test::ShareMount mount(PELKIN_SHAREFS_PATH, scratch.root, scratch.share, {.delayMicroseconds = delay.microseconds});
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Why();
    EXPECT_EQ(test::ParallelDifferencesOn(scratch.share, seed, kRequestsPerTree), "") << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Trees, ShareOracle,
                         ::testing::Combine(::testing::Values(Delay{"NoDelay", 0}, Delay{"Delay200us", 200}),
                                            ::testing::Range(1U, 11U)),
                         [](const ::testing::TestParamInfo<std::tuple<Delay, unsigned>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
                         });

// A tree of `folders` folders of `files` small files each, a few lines holding "needle".
void BuildPlainTree(const test::TempDir& dir, int folders, int files)
{
    for (int f = 0; f < folders; ++f) {
        const std::string folder = "root/d" + std::to_string(f);
        dir.MakeDir(folder);
        for (int i = 0; i < files; ++i)
            dir.WriteFile(folder + "/f" + std::to_string(i) + ".txt",
                          i % 3 == 0 ? "one\na needle here\nthree\n" : "nothing\nto see\n");
    }
}

// While every request waits, the workers use almost no CPU: the run lets more of them
// run than it started with, and the rows stay those of one thread.
TEST(ShareInFlight, MoreWorkersRunWhileRequestsWait)
{
    Scratch scratch;
    BuildPlainTree(scratch.dir, 10, 40);
    test::ShareMount mount(PELKIN_SHAREFS_PATH, scratch.root, scratch.share, {.delayMicroseconds = 2000});
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Why();
    const SearchRequest request{.findText = "needle", .folder = scratch.share, .pattern = "*"};
    test::RecordingSink oneThread;
    ASSERT_TRUE(RunSearch(request, oneThread));
    ASSERT_EQ(oneThread.rows.size(), 10U * 14U);
    test::RecordingSink parallel;
    ParallelReport report;
    ASSERT_TRUE(RunParallelSearch(request, parallel, {}, {.threads = 2, .report = &report}));
    EXPECT_EQ(parallel.Text(), oneThread.Text());
    EXPECT_EQ(report.workers, 2);
    EXPECT_GE(report.peakWorkers, 4);
}

// Files whose reads fail (EIO) and files listed but gone when opened (ENOENT): the
// parallel search gives the rows and open failures of the one-thread search.
TEST(ShareErrors, FailedReadsAndVanishedFilesGiveTheRowsOfOneThread)
{
    Scratch scratch;
    BuildPlainTree(scratch.dir, 6, 30);
    for (int f = 0; f < 6; ++f) {
        const std::string folder = "root/d" + std::to_string(f) + "/";
        scratch.dir.WriteFile(folder + "broken" + std::to_string(f), "a needle in a broken file\n");
        scratch.dir.WriteFile(folder + "gone" + std::to_string(f), "a needle in a vanished file\n");
    }
    for (const long delay : {0L, 500L}) {
        test::ShareMount mount(PELKIN_SHAREFS_PATH, scratch.root, scratch.share,
                               {.delayMicroseconds = delay, .failRead = "broken", .vanish = "gone"});
        if (!mount.Mounted())
            GTEST_SKIP() << mount.Why();
        const SearchRequest request{.findText = "needle", .folder = scratch.share, .pattern = "*"};
        test::RecordingSink oneThread;
        ASSERT_TRUE(RunSearch(request, oneThread));
        const std::string rows = oneThread.Text();
        ASSERT_EQ(rows.find("broken file"), std::string::npos) << rows;
        ASSERT_EQ(rows.find("vanished file"), std::string::npos) << rows;
        ASSERT_NE(rows.find("Could not open file " + scratch.share + "/d0/gone0"), std::string::npos) << rows;
        EXPECT_EQ(test::ParallelDifference(request, oneThread), "") << "delay " << delay;
    }
}

}  // namespace
}  // namespace pelkin
