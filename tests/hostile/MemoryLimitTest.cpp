// pelkin-find under a limit of its memory, of the address space (ulimit -v) or of its
// data (ulimit -d): at every limit from the least it starts with up, it either prints
// the rows of the one-thread search or says "pelkin-find: out of memory" and exits
// with 2, the rows printed before a prefix of those; never an abort. Many threads
// asked for under a limit give the same rows, and run out of memory only where one
// thread does.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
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

// A name of 200 bytes and more: `initial`, `number`, then as many of `initial`.
std::string LongName(char initial, int number)
{
    std::string name(1, initial);
    name.append(std::to_string(number)).append(200, initial);
    return name;
}

// The limits, each as its own case.
enum class Limit { AddressSpace, Data };

const char* NameOf(Limit limit)
{
    return limit == Limit::AddressSpace ? "AddressSpace" : "Data";
}

void PrintTo(Limit limit, std::ostream* out)
{
    *out << NameOf(limit);
}

ProgramOptions Limited(Limit which, std::uint64_t bytes)
{
    ProgramOptions options;
    (which == Limit::AddressSpace ? options.maxAddressSpace : options.maxData) = bytes;
    return options;
}

class MemoryLimitTest : public HostileTest, public ::testing::WithParamInterface<Limit> {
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
        return RunProgram({PELKIN_FIND_PATH, "-j", threads, "-p", "*", "needle", Root()}, Limited(GetParam(), limit));
    }

    // The least limit, in steps of a MiB, at which the program starts at all.
    static std::uint64_t StartingLimit()
    {
        for (std::uint64_t limit = 2 * kMiB; limit < 256 * kMiB; limit += kMiB)
            if (RunProgram({PELKIN_FIND_PATH, "--version"}, Limited(GetParam(), limit)).exitCode == 0)
                return limit;
        return 0;
    }
};

TEST_P(MemoryLimitTest, EveryLimitGivesTheRowsOrSaysOutOfMemory)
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
        // Below what the search needs, the address space leaves the program too little
        // to start at all; its data, not always.
        if (GetParam() == Limit::AddressSpace) {
            EXPECT_GT(outOfMemory, 0) << "-j " << threads << ": no limit ran out of memory";
        }
        EXPECT_EQ(last.exitCode, 0) << "-j " << threads << ": the highest limit did not give the rows";
    }
}

TEST_P(MemoryLimitTest, ManyThreadsUnderALimitGiveTheRowsOfOne)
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

// Many long paths: the walk's queue of paths and its listings read ahead take more
// memory on several threads than the one-thread search needs, and memory freed by
// threads stays with them. Where one thread gives the rows, so does any number.
TEST_P(MemoryLimitTest, ManyThreadsRunOutOfMemoryOnlyWhereOneDoes)
{
    for (int folder = 0; folder < 50; ++folder) {
        const std::string folderPath = InRoot(LongName('d', folder));
        MakeFolder(folderPath);
        for (int file = 0; file < 400; ++file)
            WriteFile(folderPath + "/" + LongName('f', file), file % 100 == 0 ? "needle\n" : "none\n");
    }
    const std::string want = Find("1", 0).out;
    for (std::uint64_t limit = 16 * kMiB; limit <= 48 * kMiB; limit += 8 * kMiB) {
        const ProgramResult one = Find("1", limit);
        const bool oneGivesTheRows = one.exitCode == 0 && one.out == want;
        for (const char* threads : {"2", "15"}) {
            const ProgramResult many = Find(threads, limit);
            const std::string at = std::string("-j ") + threads + " under " + std::to_string(limit / kMiB) + " MiB";
            ASSERT_EQ(many.signal, 0) << at;
            if (oneGivesTheRows) {
                EXPECT_EQ(many.exitCode, 0) << at << ": " << many.err;
                EXPECT_TRUE(many.out == want) << at << ": other rows than one thread's";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimitTest, ::testing::Values(Limit::AddressSpace, Limit::Data),
                         [](const ::testing::TestParamInfo<Limit>& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace pelkin::hostile
