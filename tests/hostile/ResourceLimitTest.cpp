// pelkin-find under small limits of descriptors and of its stack. Below the
// descriptors the one-thread search holds at once it says so and searches nothing;
// from there up, and on a stack of 16 KiB, every thread count gives the rows of the
// one-thread search without limits, paths through many links and past PATH_MAX
// included.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "search/FreeDescriptors.h"
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"

namespace pelkin::hostile {
namespace {

constexpr int kStandardStreams = 3;
constexpr const char* kThreads[] = {"1", "2", "15"};

// The parts one after the other.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (const std::string_view part : parts)
        joined.append(part);
    return joined;
}

ProgramOptions Descriptors(int limit)
{
    ProgramOptions options;
    options.maxOpenFiles = limit;
    return options;
}

class ResourceLimitTest : public HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        // Plain files, a ring of linked folders (paths through 60 links), and a chain
        // of folders whose paths go past PATH_MAX.
        for (int i = 0; i < 20; ++i)
            WriteFile(InRoot(Joined({"f", std::to_string(i), ".txt"})), "needle\nnone\nneedle again\n");
        for (int i = 0; i < 60; ++i) {
            const std::string folder = InRoot(Joined({"r", std::to_string(i)}));
            MakeFolder(folder);
            WriteFile(folder + "/a.txt", "needle in the ring\n");
            MakeLink(Joined({"../r", std::to_string((i + 1) % 60)}), folder + "/next");
        }
        MakeFolder(InRoot("deep"));
        BuildDeepChain(InRoot("deep"), 600, std::string(20, 'd'), "f.txt", "needle deep down\n");
        m_strWant = Find("1", {}).out;
        ASSERT_FALSE(m_strWant.empty());
    }

    ProgramResult Find(const char* threads, ProgramOptions options) const
    {
        options.timeLimitSeconds = 60;
        return RunProgram({PELKIN_FIND_PATH, "-j", threads, "-p", "*", "needle", Root()}, options);
    }

    std::string m_strWant;
};

TEST_F(ResourceLimitTest, TooFewDescriptorsToSearchAtAllSaySoAndSearchNothing)
{
    for (int limit = kStandardStreams + 1; limit < kStandardStreams + SEARCH_DESCRIPTORS; ++limit) {
        for (const char* threads : kThreads) {
            const ProgramResult result = Find(threads, Descriptors(limit));
            const std::string at = Joined({"-j ", threads, " with ", std::to_string(limit), " descriptors"});
            EXPECT_EQ(result.exitCode, 2) << at;
            EXPECT_EQ(result.err, Joined({"pelkin-find: too few file descriptors (RLIMIT_NOFILE ", std::to_string(limit), ")\n"}))
                << at;
            EXPECT_EQ(result.out, "") << at;
        }
    }
}

TEST_F(ResourceLimitTest, TheFewestDescriptorsThatSearchGiveEveryRow)
{
    // UBSan's check of a dynamic type opens a pipe of its own: two more descriptors.
    const int fewest = kStandardStreams + static_cast<int>(SEARCH_DESCRIPTORS) + (SanitizedBuild() ? 2 : 0);
    for (const int limit : {fewest, fewest + 1, 16}) {
        for (const char* threads : kThreads) {
            const ProgramResult result = Find(threads, Descriptors(limit));
            const std::string at = Joined({"-j ", threads, " with ", std::to_string(limit), " descriptors"});
            ASSERT_EQ(result.exitCode, 0) << at << ": " << result.err.substr(0, 300);
            EXPECT_EQ(result.err, "") << at;
            EXPECT_TRUE(result.out == m_strWant) << at << ": other rows than without a limit";
        }
    }
}

// Where the stack starts moves from run to run by some KiB within its limit (so that
// even /bin/true fails now and then at 16 KiB): the program starts at the same place
// every run here, and the engine's own stack needs are what is tested.
TEST_F(ResourceLimitTest, A16KiBStackGivesEveryRowOnEveryThreadCount)
{
    if (SanitizedBuild())
        GTEST_SKIP() << "the sanitizers' own frames need more than 16 KiB";
    for (const char* threads : kThreads) {
        ProgramOptions options;
        options.maxStack = 16 << 10;
        options.fixedAddresses = true;
        const ProgramResult result = Find(threads, options);
        ASSERT_EQ(result.signal, 0) << "-j " << threads;
        ASSERT_EQ(result.exitCode, 0) << "-j " << threads << ": " << result.err.substr(0, 300);
        EXPECT_TRUE(result.out == m_strWant) << "-j " << threads << ": other rows than without a limit";
    }
}

}  // namespace
}  // namespace pelkin::hostile
