// pelkin-find under an address-space limit (ulimit -v): at every limit from the least
// it starts with up, it either prints the rows of the one-thread search or says
// "pelkin-find: out of memory" and exits with 2, the rows printed before a prefix of
// those; never an abort. Many threads asked for under a limit give the same rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"

namespace pelkin::hostile {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr const char* kOutOfMemory = "pelkin-find: out of memory\n";

ProgramOptions Limited(std::uint64_t addressSpace)
{
    ProgramOptions options;
    options.maxAddressSpace = addressSpace;
    return options;
}

class MemoryLimitTest : public HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        if (SanitizedBuild())
            GTEST_SKIP() << "the sanitizers map more address space than any limit would leave";
        for (int i = 0; i < 30; ++i) {
            const std::string number = std::to_string(i);
            WriteFile(InRoot("f" + number + ".txt"), "needle " + number + "\nnone\n");
        }
    }

    ProgramResult Find(const std::string& threads, std::uint64_t limit) const
    {
        return RunProgram({PELKIN_FIND_PATH, "-j", threads, "-p", "*", "needle", Root()}, Limited(limit));
    }

    // The least limit, in steps of a MiB, at which the program starts at all.
    static std::uint64_t StartingLimit()
    {
        for (std::uint64_t limit = 2 * kMiB; limit < 256 * kMiB; limit += kMiB)
            if (RunProgram({PELKIN_FIND_PATH, "--version"}, Limited(limit)).exitCode == 0)
                return limit;
        return 0;
    }
};

TEST_F(MemoryLimitTest, EveryLimitGivesTheRowsOrSaysOutOfMemory)
{
    const std::string want = Find("1", 0).out;
    const std::uint64_t start = StartingLimit();
    ASSERT_NE(start, 0u) << "pelkin-find --version never started under a limit";
    for (const char* threads : {"1", "15"}) {
        int outOfMemory = 0;
        ProgramResult last;
        for (std::uint64_t limit = start; limit <= start + 32 * kMiB; limit += kMiB / 4) {
            last = Find(threads, limit);
            const std::string at = std::string("-j ") + threads + " under " + std::to_string(limit / 1024) + " KiB";
            ASSERT_FALSE(last.timedOut) << at;
            ASSERT_EQ(last.signal, 0) << at << ": " << last.err;
            if (last.exitCode == 2 && last.err == kOutOfMemory) {
                ++outOfMemory;
                EXPECT_EQ(want.compare(0, last.out.size(), last.out), 0) << at << ": printed rows that are no prefix of the rows";
                continue;
            }
            EXPECT_EQ(last.exitCode, 0) << at << ": " << last.err;
            EXPECT_EQ(test::Escaped(last.out), test::Escaped(want)) << at;
        }
        EXPECT_GT(outOfMemory, 0) << "-j " << threads << ": no limit ran out of memory";
        EXPECT_EQ(last.exitCode, 0) << "-j " << threads << ": the highest limit did not give the rows";
    }
}

TEST_F(MemoryLimitTest, ManyThreadsUnderALimitGiveTheRowsOfOne)
{
    const std::string want = Find("1", 0).out;
    for (const std::uint64_t limit : {200 * kMiB, 1024 * kMiB, 4096 * kMiB}) {
        for (const char* threads : {"15", "1024"}) {
            const ProgramResult result = Find(threads, limit);
            EXPECT_EQ(result.exitCode, 0) << "-j " << threads << " under " << limit / kMiB << " MiB: " << result.err;
            EXPECT_EQ(test::Escaped(result.out), test::Escaped(want)) << "-j " << threads;
        }
    }
}

}  // namespace
}  // namespace pelkin::hostile
