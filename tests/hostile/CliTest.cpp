// pelkin-find on hostile trees: it ends, exits as documented, prints every
// path byte for byte, takes operands that look like options after "--", and
// never hands anything to a shell.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"

namespace pelkin::hostile {
namespace {

constexpr const char* kFind = PELKIN_FIND_PATH;

class CliTest : public HostileTest {
protected:
    // The raw rows (--rows) of pelkin-find -s -p PATTERN ARGS..., with its default
    // threads (in `out` also when the output goes to a file). Unless ARGS choose the
    // threads, the same run with one thread (-j 1) must give the same bytes and the
    // same exit, also when the output goes to a file that the tree holds.
    ProgramResult Find(std::vector<std::string> args, const ProgramOptions& options = {})
    {
        std::vector<std::string> argv{kFind, "--rows", "-s", "-p", "*"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto run = [&] {
            ProgramResult result = RunProgram(argv, options);
            if (!options.stdoutPath.empty())
                result.out = ReadWholeFile(options.stdoutPath);
            return result;
        };
        ProgramResult result = run();
        if (ChoosesThreads(args))
            return result;  // pelkin-find keeps the last -j: a run with -j1 first would be this one
        argv.insert(argv.begin() + 1, "-j1");
        const ProgramResult oneThread = run();
        EXPECT_EQ(result.exitCode, oneThread.exitCode);
        EXPECT_TRUE(result.out == oneThread.out) << "the rows differ from one thread's";
        EXPECT_EQ(result.err, oneThread.err);
        return result;
    }
    // Whether ARGS hold -j or --threads among their options (before any "--").
    static bool ChoosesThreads(const std::vector<std::string>& args)
    {
        for (const std::string& arg : args) {
            if (arg == "--")
                return false;
            if (arg.starts_with("-j") || arg.starts_with("--threads"))
                return true;
        }
        return false;
    }
    static ProgramOptions Options(int timeLimitSeconds, const std::string& cwd = "",
                                  const std::string& stdoutPath = "", int maxOpenFiles = 0)
    {
        ProgramOptions options;
        options.timeLimitSeconds = timeLimitSeconds;
        options.cwd = cwd;
        options.stdoutPath = stdoutPath;
        options.maxOpenFiles = maxOpenFiles;
        return options;
    }
    bool Exists(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
};

TEST_F(CliTest, HostileNamesArePrintedWithTheirExactBytes)
{
    const std::vector<std::string> names = {"\xff\xfe\x80.txt", "new\nline.txt", "-rf.txt",
                                            "it's \"quoted\".txt", "$(touch pwned).txt",
                                            "`touch pwned`", std::string(255, 'n')};
    std::vector<std::string> expected;
    for (const auto& name : names) {
        WriteFile(InRoot(name), "needle\n");
        expected.push_back(MatchRow(InRoot(name), 1, "needle\n"));
    }

    ProgramResult result = Find({"needle", Root()}, Options(30, m_scratch.Path()));

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Sorted(UnpackRows(result.out)), Sorted(expected)) << test::EscapedRows(UnpackRows(result.out));
    EXPECT_FALSE(Exists(m_scratch / "pwned"));
    EXPECT_FALSE(Exists(InRoot("pwned")));
}

TEST_F(CliTest, OperandsThatLookLikeOptionsAreTakenAfterTheDoubleDash)
{
    MakeFolder(m_scratch / "-dir");
    WriteFile(m_scratch / "-dir/f.txt", "--help -rf $(touch pwned)\n");

    ProgramResult byText = Find({"--", "-rf", "-dir"}, Options(30, m_scratch.Path()));
    ProgramResult byCommand = Find({"--", "$(touch pwned)", "-dir"}, Options(30, m_scratch.Path()));

    const std::string row = MatchRow("-dir/f.txt", 1, "--help -rf $(touch pwned)\n");
    EXPECT_EQ(byText.exitCode, 0) << byText.err;
    EXPECT_EQ(UnpackRows(byText.out), std::vector<std::string>{row});
    EXPECT_EQ(byCommand.exitCode, 0) << byCommand.err;
    EXPECT_EQ(UnpackRows(byCommand.out), std::vector<std::string>{row});
    EXPECT_FALSE(Exists(m_scratch / "pwned"));
}

TEST_F(CliTest, SpecialFilesEndTheRunWithTheirRows)
{
    MakeFifo(InRoot("fifo"));
    MakeUnixSocket(InRoot("socket"));
    MakeLink("/dev/zero", InRoot("zero"));
    MakeLink("/dev/urandom", InRoot("urandom"));
    MakeLink(".", InRoot("self"));
    MakeLink("nowhere", InRoot("dangling"));

    ProgramResult result = Find({"needle", Root()}, Options(10));

    ASSERT_FALSE(result.timedOut) << "pelkin-find hung";
    EXPECT_EQ(result.exitCode, 1) << result.err;  // no line matched
    EXPECT_EQ(Sorted(UnpackRows(result.out)),
              Sorted({OpenFailedRow(InRoot("fifo")), OpenFailedRow(InRoot("socket")),
                      OpenFailedRow(InRoot("zero")), OpenFailedRow(InRoot("urandom")),
                      OpenFailedRow(InRoot("dangling"))}));
}

TEST_F(CliTest, OutputWrittenIntoTheSearchedTreeIsNotSearched)
{
    // 2000 matching files in the folder listed first, the output in the one listed
    // second: by the time it comes it holds megabytes of rows, and it is passed over,
    // by any number of threads just as by one.
    MakeFolder(InRoot("a"));
    MakeFolder(InRoot("b"));
    const std::vector<std::string> listed = ListedNames(Root());
    ASSERT_EQ(listed.size(), 2u);
    const std::string line = std::string(1000, 'x') + " needle\n";
    for (int i = 0; i < 2000; ++i) {
        std::string name = "/f";
        name += std::to_string(i);
        WriteFile(InRoot(listed[0] + name), line);
    }
    const std::string output = InRoot(listed[1] + "/out.txt");

    ProgramResult result = Find({"needle", Root()}, Options(30, "", output));

    ASSERT_FALSE(result.timedOut) << "pelkin-find kept reading its own output";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> rows = UnpackRows(result.out);
    const auto ofOutput = std::count_if(rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(output); });
    EXPECT_EQ(ofOutput, 0) << "the output was searched";
    EXPECT_EQ(rows.size(), 2000u);
    EXPECT_EQ(result.err, "pelkin-find: " + output + ": input file is also the output\n");
}

TEST_F(CliTest, DeepTreeUnderThirtyTwoOpenFilesIsFoundCompletelyOnAnyNumberOfThreads)
{
    std::vector<std::string> files = BuildDeepChain(Root(), 3000, "d", "f.txt", "needle\n");
    std::vector<std::string> expected;
    for (const auto& file : files)
        expected.push_back(MatchRow(file, 1, "needle\n"));

    ProgramResult oneThread = Find({"-j1", "needle", Root()}, Options(60, "", "", 32));
    for (const char* threads : {"-j8", "-j64"}) {
        ProgramResult result = Find({threads, "needle", Root()}, Options(60, "", "", 32));

        ASSERT_FALSE(result.timedOut) << threads;
        EXPECT_EQ(result.signal, 0) << threads;
        EXPECT_EQ(result.exitCode, 0) << threads << ": " << result.err;
        EXPECT_TRUE(result.out == oneThread.out) << threads << ": the rows differ from one thread's";
    }
    std::vector<std::string> rows = UnpackRows(oneThread.out);
    EXPECT_TRUE(Sorted(rows) == Sorted(expected)) << "some file lost, doubled or reported as not openable";
    std::printf("[ figures  ] 3000 levels through pelkin-find: %zu rows\n", rows.size());
}

TEST_F(CliTest, ExitCodesTellRowsFromNoneFromNothingSearched)
{
    WriteFile(InRoot("f.txt"), "needle\n");

    EXPECT_EQ(Find({"needle", Root()}).exitCode, 0);
    EXPECT_EQ(Find({"absent", Root()}).exitCode, 1);
    EXPECT_EQ(Find({"needle", InRoot("missing")}).exitCode, 2);  // a FOLDER that cannot be listed is an error
    EXPECT_EQ(Find({"", Root()}).exitCode, 2);
    EXPECT_EQ(Find({"needle", ""}).exitCode, 2);
}

}  // namespace
}  // namespace pelkin::hostile
