// The parallel search gives exactly the rows of the one-thread search, byte for
// byte and in the same order, on generated trees of every kind: as root, as an
// unprivileged user, under a low limit of open files, and through pelkin-find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/ReachableProgram.h"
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
        EXPECT_EQ(test::ParallelDifferencesOn(root, seed, kRequestsPerTree), "") << "seed " << seed;
        return;
    }
    const IsolatedOutcome outcome = hostile::RunIsolated(setting.isolation, [&] { return test::ParallelDifferencesOn(root, seed, kRequestsPerTree); });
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

// The same for the options that make rows of other kinds (context and its breaks,
// files without a match, folders that cannot be listed) or fewer (-m, -q): both
// streams and the status, as root and as an unprivileged user, whom some folders of
// the trees stop.
class ParallelOracleCliOptions : public ::testing::TestWithParam<std::tuple<bool, unsigned>> {};

TEST_P(ParallelOracleCliOptions, OutputIsThatOfOneThread)
{
    const auto& [unprivileged, seed] = GetParam();
    test::TempDir scratch("/tmp");
    const std::string root = scratch.MakeDir("root");
    test::BuildRandomTree(root, seed);
    const SearchRequest request = test::RandomRequest(root, seed);
    const hostile::ReachableProgram find(PELKIN_FIND_PATH);
    if (find.Path().empty())
        GTEST_SKIP() << find.Problem();
    const std::vector<std::vector<std::string>> optionSets = {
        {"-C", "2"}, {"-v", "-B", "1", "-m", "3"}, {"-L", "-Z"}, {"-c", "-v", "-h"}, {"-A", "1", "--no-line-number"},
        {"-q"}, {"-m", "1", "-A", "2", "-Z"}};
    const auto differences = [&] {
        std::string found;
        for (const std::vector<std::string>& options : optionSets) {
            const auto run = [&](const std::string& threads) {
                std::vector<std::string> argv = {find.Path(), threads, "-p", request.pattern};
                argv.insert(argv.end(), options.begin(), options.end());
                if (request.matchCase)
                    argv.push_back("-s");
                if (request.wholeWord)
                    argv.push_back("-w");
                argv.insert(argv.end(), {"--", request.findText, request.folder});
                hostile::ProgramOptions limits;
                limits.timeLimitSeconds = 60;
                return hostile::RunProgram(argv, limits);
            };
            const hostile::ProgramResult oneThread = run("-j1");
            for (const int threads : test::ORACLE_THREADS) {
                const hostile::ProgramResult result = run("-j" + std::to_string(threads));
                if (result.timedOut || result.exitCode != oneThread.exitCode || result.out != oneThread.out ||
                    result.err != oneThread.err)
                    found += options[0] + " " + (options.size() > 1 ? options[1] : "") + " at " +
                             std::to_string(threads) + " threads differs from one thread\n";
            }
        }
        return found;
    };
    hostile::IsolationOptions isolation;
    isolation.timeLimitSeconds = 240;
    isolation.unprivileged = unprivileged;
    const IsolatedOutcome outcome = hostile::RunIsolated(isolation, differences);
    if (outcome.end == ChildEnd::Skipped)
        GTEST_SKIP() << outcome.description;
    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(outcome.output, "") << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelOracleCliOptions,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(200U, 204U)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, unsigned>>& info) {
                             return std::string(std::get<0>(info.param) ? "AsNobody_" : "AsRoot_") +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace pelkin
