// The parallel search gives exactly the rows of the one-thread search, byte for
// byte and in the same order, on generated trees of every kind: as root, as an
// unprivileged user, under a low limit of open files, and through pelkin-find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/parallel/RandomTree.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using hostile::ChildEnd;
using hostile::IsolatedOutcome;
using hostile::IsolationOptions;

constexpr int kRequestsPerTree = 3;

// For each of a tree's requests, what the parallel search got wrong (empty: nothing).
std::string DifferencesOn(const std::string& root, unsigned seed)
{
    std::string found;
    for (int i = 0; i < kRequestsPerTree; ++i) {
        const SearchRequest request = test::RandomRequest(root, seed * kRequestsPerTree + static_cast<unsigned>(i));
        test::RecordingSink oneThread;
        RunSearch(request, oneThread);
        const std::string difference = test::ParallelDifference(request, oneThread);
        if (!difference.empty())
            found += "find \"" + test::Readable(request.findText) + "\" pattern " + request.pattern + ": " + difference + "\n";
    }
    return found;
}

// How the searches of a tree run: in this process, or in a child as nobody or with
// few descriptors (a child also keeps a hang from stalling the tests).
struct Setting {
    const char* name;
    IsolationOptions isolation;
    bool inChild;
};

void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.name;
}

class ParallelOracle : public ::testing::TestWithParam<std::tuple<Setting, unsigned>> {};

TEST_P(ParallelOracle, RowsAreThoseOfOneThread)
{
    const auto& [setting, seed] = GetParam();
    test::TempDir scratch("/tmp");
    const std::string root = scratch.MakeDir("root");
    test::BuildRandomTree(root, seed);
    if (!setting.inChild) {
        EXPECT_EQ(DifferencesOn(root, seed), "") << "seed " << seed;
        return;
    }
    const IsolatedOutcome outcome = hostile::RunIsolated(setting.isolation, [&] { return DifferencesOn(root, seed); });
    if (outcome.end == ChildEnd::Skipped)
        GTEST_SKIP() << outcome.description;
    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(outcome.output, "") << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ParallelOracle,
    ::testing::Combine(::testing::Values(Setting{"AsRoot", {}, false},
                                         Setting{"AsNobody", {.timeLimitSeconds = 120, .unprivileged = true}, true},
                                         Setting{"With32Descriptors", {.timeLimitSeconds = 120, .maxOpenFiles = 32}, true}),
                       ::testing::Range(1U, 21U)),
    [](const ::testing::TestParamInfo<std::tuple<Setting, unsigned>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// pelkin-find prints the same bytes and exits the same with any number of threads.
class ParallelOracleCli : public ::testing::TestWithParam<unsigned> {};

TEST_P(ParallelOracleCli, OutputIsThatOfOneThread)
{
    const unsigned seed = GetParam();
    test::TempDir scratch("/tmp");
    const std::string root = scratch.MakeDir("root");
    test::BuildRandomTree(root, seed);
    const SearchRequest request = test::RandomRequest(root, seed);
    std::vector<std::string> arguments = {"--rows", "-p", request.pattern};
    if (request.matchCase)
        arguments.push_back("-s");
    if (request.wholeWord)
        arguments.push_back("-w");
    const auto run = [&](const std::string& threads) {
        std::vector<std::string> argv = {PELKIN_FIND_PATH, threads};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.insert(argv.end(), {"--", request.findText, request.folder});
        hostile::ProgramOptions options;
        options.timeLimitSeconds = 60;
        return hostile::RunProgram(argv, options);
    };
    const hostile::ProgramResult oneThread = run("-j1");
    ASSERT_FALSE(oneThread.timedOut);
    for (const int threads : test::ORACLE_THREADS) {
        const hostile::ProgramResult result = run("-j" + std::to_string(threads));
        ASSERT_FALSE(result.timedOut) << threads;
        EXPECT_EQ(result.exitCode, oneThread.exitCode) << threads;
        EXPECT_TRUE(result.out == oneThread.out) << threads << " threads: the output differs from one thread's";
        EXPECT_EQ(result.err, oneThread.err) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelOracleCli, ::testing::Range(100U, 106U));

}  // namespace
}  // namespace pelkin
