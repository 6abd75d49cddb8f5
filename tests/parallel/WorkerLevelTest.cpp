// How many workers a parallel search keeps running, stretch by stretch: doubled while
// they mostly wait, kept while that raises the work done, given back when it does not.
#include <gtest/gtest.h>

#include <vector>

#include "search/WorkerLevel.h"

namespace pelkin {
namespace {

using Stretch = WorkerLevel::Stretch;

// A stretch of one second at `level` busy workers, `done` pieces of work, using `cpus` CPUs.
Stretch Second(int busy, std::uint64_t done, double cpus)
{
    return Stretch{.seconds = 1, .done = done, .cpuSeconds = cpus, .busyWorkers = static_cast<double>(busy)};
}

struct Case {
    const char* name;
    int base;
    int most;
    // Each stretch's work done per second and CPUs used, and the level expected after it.
    struct Step {
        std::uint64_t done;
        double cpus;
        int level;
    };
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class WorkerLevelSteps : public ::testing::TestWithParam<Case> {};

TEST_P(WorkerLevelSteps, FollowWhatGetsDone)
{
    const Case& c = GetParam();
    WorkerLevel level(c.base, c.most);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Case::Step& step = c.steps[i];
        ASSERT_EQ(level.Next(Second(level.Level(), step.done, step.cpus)), step.level) << "stretch " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerLevelSteps,
    ::testing::Values(
        // Busy CPUs: never more workers.
        Case{"OnCpus", 4, 64, {{1000, 3.9, 4}, {1000, 3.5, 4}, {1200, 4.0, 4}}},
        // Waiting workers whose work rises with their count: doubled up to the most.
        Case{"WaitingAndRising", 4, 20, {{100, 0.1, 8}, {200, 0.2, 16}, {400, 0.4, 20}, {500, 0.5, 20}}},
        // Waiting, but twice the workers get no more done: back, and kept there a while.
        Case{"WaitingAndFlat",
             4,
             64,
             {{100, 0.1, 8}, {105, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 4},
              {100, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 4}, {100, 0.1, 8}}},
        // A rise that pays, then one that does not: the level that paid stays.
        Case{"RiseThenSaturate", 2, 64, {{50, 0.0, 4}, {100, 0.0, 8}, {150, 0.0, 16}, {150, 0.0, 8}, {150, 0.0, 8}}},
        // No room to grow.
        Case{"AtMost", 4, 4, {{100, 0.1, 4}, {100, 0.1, 4}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A thread that would not start caps the level where the threads are.
TEST(WorkerLevel, CapStopsTheRise)
{
    WorkerLevel level(2, 64);
    ASSERT_EQ(level.Next(Second(2, 10, 0)), 4);
    level.Cap(3);
    EXPECT_EQ(level.Level(), 3);
    EXPECT_EQ(level.Next(Second(3, 100, 0)), 3);
    EXPECT_EQ(level.Next(Second(3, 100, 0)), 3);
}

// Workers waiting for room for their rows: the output limits, not the file system.
TEST(WorkerLevel, RowsWaitingForRoomDoNotRaiseIt)
{
    WorkerLevel level(4, 64);
    EXPECT_EQ(level.Next(Stretch{.seconds = 1, .done = 10, .cpuSeconds = 0, .busyWorkers = 1, .heldWaiting = 3}), 4);
}

// A rise that gets nothing done at all is given back too.
TEST(WorkerLevel, NothingDoneGivesTheRiseBack)
{
    WorkerLevel level(4, 64);
    ASSERT_EQ(level.Next(Second(4, 0, 0)), 8);
    EXPECT_EQ(level.Next(Second(8, 0, 0)), 4);
}

// Workers that wait for work (none busy) are not waiting on the file system.
TEST(WorkerLevel, IdleWorkersDoNotRaiseIt)
{
    WorkerLevel level(4, 64);
    EXPECT_EQ(level.Next(Stretch{.seconds = 1, .done = 10, .cpuSeconds = 0, .busyWorkers = 0.5}), 4);
}

}  // namespace
}  // namespace pelkin
