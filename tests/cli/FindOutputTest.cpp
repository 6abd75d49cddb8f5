// pelkin-find as grep users expect it, through the built program: its own output
// never searched, the exit status, messages in their place, -c/-l/-i/-s against the
// plain rows, and colour on a terminal only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "tests/cli/FindRun.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using hostile::ProgramOptions;
using hostile::ProgramResult;
using test::RunFind;
using test::TempDir;

// The files below `folder` in walk order.
std::vector<std::string> WalkOrder(const std::string& folder)
{
    // Taking the order from the collector spares the tests from assuming a sorted folder.
    CFileCollector collector;
    collector.Collect(folder, "*");
    return collector.m_arrFiles;
}

std::string CouldNotOpen(const std::string& path, int error)
{
    // Ends in a line feed so that it can be placed among expected rows as it stands.
    return "pelkin-find: " + path + ": could not open (" + std::strerror(error) + ")\n";
}

// One thread and several must give the same results. The name generators below use the text from
// its second character, "j1" or "j4", because a test name may not hold a dash.
const char* const THREADS[] = {"-j1", "-j4"};

// ---- The output as a file of the tree searched ------------------------------------

struct OwnOutputCase {
    const char* name;
    bool alreadyLarge;  // appended to, holding more matches than the write buffer
    bool throughLink;   // the output named by a link outside the tree
};

class FindOwnOutput : public ::testing::TestWithParam<std::tuple<OwnOutputCase, const char*>> {};

TEST_P(FindOwnOutput, IsNotSearchedAndSaysSo)
{
    const auto& [c, threads] = GetParam();
    TempDir dir;
    // The tree is a folder inside the TempDir, which leaves room beside it for a link that the
    // search does not meet.
    const std::string tree = dir.MakeDir("tree");
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many.append("foo ").append(std::to_string(i)).append("\n");
    dir.WriteFile("tree/a.txt", many);  // megabytes of rows before the output's turn, or after it
    dir.WriteFile("tree/z.txt", "last foo\n");
    // The reference run comes before the output file exists, so its rows are those of a.txt and
    // z.txt alone.
    const ProgramResult expected = RunFind({threads, "foo", tree});
    ASSERT_EQ(expected.exitCode, 0);

    // The file is there before the program starts and lies in the tree, so the walk comes across
    // it. Every row written to it holds "foo", so a program that searched it could go on finding
    // its own rows, which is what the timeout check below is for.
    const std::string output = dir.WriteFile("tree/sub/out.txt", c.alreadyLarge ? many : "");
    ProgramOptions options;
    options.stdoutPath = output;
    // Appending keeps the old lines, which must still stand in front of the new rows at the end.
    options.appendStdout = c.alreadyLarge;
    if (c.throughLink) {
        options.stdoutPath = dir / "link.txt";
        // The output is now opened under a path that differs from the one the walk finds, so
        // comparing names would not show that they are the same file.
        ASSERT_EQ(symlink(output.c_str(), options.stdoutPath.c_str()), 0);
    }
    const ProgramResult r = RunFind({threads, "foo", tree}, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The message names the file as the walk found it, even when the output was given through the
    // link.
    EXPECT_EQ(r.err, "pelkin-find: " + output + ": input file is also the output\n");
    // EXPECT_TRUE on a comparison, not EXPECT_EQ, keeps a failure from printing megabytes of rows.
    EXPECT_TRUE(hostile::ReadWholeFile(output) == (c.alreadyLarge ? many : "") + expected.out) << "rows of the output itself";
}

// Three cases with two thread settings make six tests, named like Fresh_j1.
INSTANTIATE_TEST_SUITE_P(Table, FindOwnOutput,
    ::testing::Combine(::testing::Values(OwnOutputCase{"Fresh", false, false}, OwnOutputCase{"AlreadyLarge", true, false},
                                         OwnOutputCase{"ThroughALink", false, true}),
                       ::testing::ValuesIn(THREADS)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + (std::get<1>(info.param) + 1); });

// ---- Exit status ------------------------------------------------------------------

struct ExitCase {
    // First part of the test name, with the thread setting added after an underscore.
    const char* name;
    std::vector<std::string> options;
    bool match;        // a file with a matching line
    bool openFailure;  // a dangling link and a FIFO
    int exitCode;
};

class FindExitStatus : public ::testing::TestWithParam<std::tuple<ExitCase, const char*>> {};

TEST_P(FindExitStatus, IsZeroOnlyWhenALineMatched)
{
    const auto& [c, threads] = GetParam();
    TempDir dir;
    // There is one readable file in every case, so a status of 1 comes from finding nothing and
    // not from an empty folder.
    dir.WriteFile("a.txt", c.match ? "a foo\n" : "a bar\n");
    if (c.openFailure) {
        ASSERT_EQ(symlink("nowhere", (dir / "gone.txt").c_str()), 0);
        // A FIFO has no writer here, so it has to be refused without waiting on it; the timeout
        // check below catches a hang.
        hostile::MakeFifo(dir / "fifo.txt");
    }
    std::vector<std::string> args{threads};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"foo", dir.Path()});
    const ProgramResult r = RunFind(args);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // The empty check must come first, as options[0] does not exist for the cases without options.
    const bool rows = !c.options.empty() && c.options[0] == "--rows";
    // Standard error must be empty exactly when nothing failed to open or when --rows puts the
    // failures among the rows.
    EXPECT_EQ(r.err.empty(), !c.openFailure || rows) << r.err;  // --rows keeps them as rows
    if (c.openFailure && !rows) {
        // Each message is looked for on its own, because which of the two comes first depends on
        // the walk.
        EXPECT_NE(r.err.find(CouldNotOpen(dir / "gone.txt", ENOENT)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("pelkin-find: " + dir / "fifo.txt: could not open (not a regular file)\n"), std::string::npos);
    }
    if (c.openFailure && rows) {
        // Adding the character '\0' puts a real NUL into the text looked for, so the row must end
        // right after the path.
        EXPECT_NE(r.out.find("Could not open file " + dir / "gone.txt" + '\0'), std::string::npos);
    }
}

// Open failures never change the status: 1 with failures alone, 0 once a line matched, and the
// same under --rows, -c and -l.
INSTANTIATE_TEST_SUITE_P(Table, FindExitStatus,
    ::testing::Combine(::testing::Values(
        ExitCase{"Match", {}, true, false, 0},
        ExitCase{"NoMatch", {}, false, false, 1},
        ExitCase{"OpenFailuresOnly", {}, false, true, 1},
        ExitCase{"OpenFailuresAndAMatch", {}, true, true, 0},
        ExitCase{"RowsOpenFailuresOnly", {"--rows"}, false, true, 1},
        ExitCase{"RowsOpenFailuresAndAMatch", {"--rows"}, true, true, 0},
        ExitCase{"CountNoMatch", {"-c"}, false, true, 1},
        ExitCase{"CountMatch", {"-c"}, true, true, 0},
        ExitCase{"FilesNoMatch", {"-l"}, false, true, 1},
        ExitCase{"FilesMatch", {"-l"}, true, false, 0}),
        ::testing::ValuesIn(THREADS)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + (std::get<1>(info.param) + 1); });

// ---- Messages in their place among the rows -----------------------------------------

class FindMessagesInPlace : public ::testing::TestWithParam<const char*> {};

TEST_P(FindMessagesInPlace, StandInTheRowOrderWhereBothStreamsMeet)
{
    TempDir dir;
    // Numbers 1, 4, 7 and 10 become dangling links and the other eight become files with two
    // matching lines, so messages have to fall between rows.
    for (int i = 0; i < 12; ++i) {
        std::string name = "f";  // appended, not "f" + ...: GCC 12 warns wrongly on that
        name.append(std::to_string(i)).append(".txt");
        if (i % 3 == 1)
            ASSERT_EQ(symlink("nowhere", (dir / name).c_str()), 0);
        else
            dir.WriteFile(name, std::string("foo ").append(std::to_string(i)).append("\nfoo again\n"));
    }
    std::string lines;
    std::string counts;
    // The expected text follows the walk, one step per file, and is built for the plain rows and
    // for -c together.
    for (const std::string& path : WalkOrder(dir.Path())) {
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and fail, since its target does not
        // exist.
        const bool dangling = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (dangling) {
            lines += CouldNotOpen(path, ENOENT);
            counts += CouldNotOpen(path, ENOENT);
            continue;
        }
        // The cut skips the folder, the slash and the f: "f10.txt" leaves "10.txt", and dropping
        // the last 4 characters below gives the "10" of the file's first line.
        const std::string name = path.substr(dir.Path().size() + 2);  // after "/f"
        lines.append(path).append(":1:foo ").append(name, 0, name.size() - 4).append("\n");
        lines.append(path).append(":2:foo again\n");
        counts.append(path).append(":2\n");
    }
    ProgramOptions together;
    // Both streams go to one place, so their order can be compared. A row still held back when a
    // later message is written would show up after it.
    together.stderrToStdout = true;
    EXPECT_EQ(RunFind({GetParam(), "foo", dir.Path()}, together).out, lines);
    EXPECT_EQ(RunFind({GetParam(), "-c", "foo", dir.Path()}, together).out, counts);
}

INSTANTIATE_TEST_SUITE_P(Threads, FindMessagesInPlace, ::testing::ValuesIn(THREADS),
                         [](const auto& info) { return std::string(info.param + 1); });

// ---- -c, -l, -i and -s against the plain rows --------------------------------------

struct CaseOptions {
    // Names the test, so it follows the same rule of letters, digits and underscores.
    const char* name;
    std::vector<std::string> options;
    // Steers how the reference run is made, while options holds the spelling under test.
    bool matchCase;  // what they come to: the last of -i and -s
    bool wholeWord;
};

class FindForms : public ::testing::TestWithParam<std::tuple<CaseOptions, const char*>> {};

// The rows of `--rows` output, as (path, line) pairs.
std::vector<std::pair<std::string, std::string>> Rows(const std::string& raw)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t at = 0;
    // Needs every row to end in NUL, the last one too: the loop is over when the position after a
    // NUL is the end of the text.
    while (at < raw.size()) {
        const std::size_t end = raw.find('\0', at);
        const std::string row = raw.substr(at, end - at);
        // Only the first two separators split the row, so the paths must hold none, while the
        // line's text may. "a.txt", 2 and "foo bar\n" become the pair "a.txt" and "2:foo bar\n".
        const std::size_t first = row.find('\x01');
        const std::size_t second = row.find('\x01', first + 1);
        rows.emplace_back(row.substr(0, first), row.substr(first + 1, second - first - 1) + ":" + row.substr(second + 1));
        at = end + 1;
    }
    return rows;
}

TEST_P(FindForms, CountsAndFilesAreThoseOfThePlainRows)
{
    const auto& [c, threads] = GetParam();
    TempDir dir;
    // The lines are chosen so that each option changes the result. This file has 3 matches by
    // default and 1 with case matched; xfoo drops out for whole words, "FOO x" when case is
    // matched, and e.txt never appears.
    dir.WriteFile("a.txt", "Foo\nfoo bar\nnothing\nFOO\n");
    dir.WriteFile("b/c.txt", "xfoo\n");
    dir.WriteFile("b/d.txt", "FOO x\n");
    dir.WriteFile("e.txt", "none\n");
    // Twenty more files give several threads work to put back in order. With case matched, even
    // ones count 2 and odd ones 1, so counts given to the wrong file would show.
    for (int i = 0; i < 20; ++i)
        dir.WriteFile(std::string("m/f").append(std::to_string(i)).append(".txt"), i % 2 == 0 ? "foo\nfoo x\n" : "Foo\nfoo x\n");
    // The reference always uses the same spellings, --case-sensitive and -w, and the raw rows, so
    // every other form is measured against one fixed run.
    std::vector<std::string> plain{threads, "--rows"};
    if (c.matchCase)
        plain.push_back("--case-sensitive");
    if (c.wholeWord)
        plain.push_back("-w");
    plain.insert(plain.end(), {"foo", dir.Path()});
    const ProgramResult reference = RunFind(plain);
    ASSERT_EQ(reference.exitCode, 0);
    std::string lines;
    std::string counts;
    std::string files;
    const auto rows = Rows(reference.out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A raw row lacks the line feed when its line had none, whereas the plain form always ends
        // in one.
        lines += rows[i].first + ":" + rows[i].second + (rows[i].second.ends_with('\n') ? "" : "\n");
        // A file's rows stand together, so its count and name are added at its last row. The test
        // for the end comes first because rows[i + 1] does not exist there.
        if (i + 1 == rows.size() || rows[i + 1].first != rows[i].first) {
            std::size_t n = 0;
            // Adds up the rows with the same path: a.txt with 3 matches gives "a.txt:3".
            for (const auto& row : rows)
                n += row.first == rows[i].first;
            counts += rows[i].first + ":" + std::to_string(n) + "\n";
            files += rows[i].first + "\n";
        }
    }
    // Puts the form after the case's own options and checks status and errors each time, so the
    // comparisons below need only the output.
    const auto run = [&](std::vector<std::string> form) {
        std::vector<std::string> args{threads};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), form.begin(), form.end());
        args.insert(args.end(), {"foo", dir.Path()});
        const ProgramResult r = RunFind(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    };
    EXPECT_EQ(run({}), lines);
    EXPECT_EQ(run({"-c"}), counts);
    EXPECT_EQ(run({"--count"}), counts);
    EXPECT_EQ(run({"-l"}), files);
    EXPECT_EQ(run({"--files-with-matches"}), files);
    EXPECT_EQ(run({"-c", "-l"}), files);  // -l wins, as in grep
    EXPECT_EQ(run({"-l", "-c"}), files);
}

// Where -i and -s both appear the last one decides, also inside a cluster: -si ignores case, -i
// followed by -s matches it.
INSTANTIATE_TEST_SUITE_P(Table, FindForms,
    ::testing::Combine(::testing::Values(
        CaseOptions{"Default", {}, false, false},
        CaseOptions{"IgnoreCase", {"-i"}, false, false},
        CaseOptions{"MatchCase", {"-s"}, true, false},
        CaseOptions{"MatchCaseLong", {"--match-case"}, true, false},
        CaseOptions{"CaseSensitive", {"--case-sensitive"}, true, false},
        CaseOptions{"MatchCaseThenIgnore", {"-s", "--ignore-case"}, false, false},
        CaseOptions{"IgnoreThenMatchCase", {"-i", "-s"}, true, false},
        CaseOptions{"ClusterLastWins", {"-si"}, false, false},
        CaseOptions{"WholeWord", {"-w"}, false, true},
        CaseOptions{"WholeWordMatchCase", {"-ws"}, true, true}),
        ::testing::ValuesIn(THREADS)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + (std::get<1>(info.param) + 1); });

// ---- Colour -----------------------------------------------------------------------

struct ColorCase {
    const char* name;
    std::vector<std::string> options;
    bool terminal;
    std::vector<std::string> environment;  // beside TERM=xterm and NO_COLOR unset
    // Raw is the --rows form, which must carry no colour codes.
    enum { Plain, Colored, Raw } expect;
};

class FindColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(FindColor, MarksPathNumberAndMatchesOnATerminalOnly)
{
    const ColorCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.WriteFile("a.txt", "x Foo foo\nnone\n");
    ProgramOptions options;
    options.stdoutTerminal = c.terminal;
    // A name without "=" stands for a variable that is not set. The case's own entries are added
    // behind these, so TERM=dumb takes the place of TERM=xterm.
    options.environment = {"TERM=xterm", "NO_COLOR"};
    options.environment.insert(options.environment.end(), c.environment.begin(), c.environment.end());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"foo", dir.Path()});
    const ProgramResult r = RunFind(args, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Reset, bold, red: what must come before each match.
    const std::string mark = "\x1b[0m\x1b[1m\x1b[31m";
    // With -s only the lower-case foo is a match, so Foo has to stay unmarked in the expected
    // text.
    const bool matchCase = std::find(c.options.begin(), c.options.end(), "-s") != c.options.end();
    // The path is magenta and the line number green, each closed by a reset, so both colons and
    // the rest of the line keep the terminal's own colour.
    const std::string colored = "\x1b[0m\x1b[35m" + path + "\x1b[0m:\x1b[0m\x1b[32m1\x1b[0m:x " +
                                (matchCase ? "Foo" : mark + "Foo\x1b[0m") + " " + mark + "foo\x1b[0m\n";
    switch (c.expect) {
    case ColorCase::Plain:
        EXPECT_EQ(r.out, path + ":1:x Foo foo\n");
        break;
    case ColorCase::Colored:
        EXPECT_EQ(r.out, colored);
        break;
    case ColorCase::Raw:
        EXPECT_EQ(r.out, path + "\x01" "1\x01" "x Foo foo\n" + '\0');
        break;
    }
}

// An empty NO_COLOR counts as not set. A terminal without TERM, or with a dumb one, gets plain
// rows. Asking for always wins over both a pipe and NO_COLOR, but --rows wins over always.
INSTANTIATE_TEST_SUITE_P(Table, FindColor, ::testing::Values(
    ColorCase{"TerminalAuto", {}, true, {}, ColorCase::Colored},
    ColorCase{"TerminalAutoExplicit", {"--color=auto"}, true, {}, ColorCase::Colored},
    ColorCase{"TerminalMatchCase", {"-s", "--color", "auto"}, true, {}, ColorCase::Colored},
    ColorCase{"TerminalNoColor", {}, true, {"NO_COLOR=1"}, ColorCase::Plain},
    ColorCase{"TerminalEmptyNoColor", {}, true, {"NO_COLOR="}, ColorCase::Colored},
    ColorCase{"TerminalDumb", {}, true, {"TERM=dumb"}, ColorCase::Plain},
    ColorCase{"TerminalNoTerm", {}, true, {"TERM"}, ColorCase::Plain},
    ColorCase{"TerminalNever", {"--color=never"}, true, {}, ColorCase::Plain},
    ColorCase{"TerminalRows", {"--rows"}, true, {}, ColorCase::Raw},
    ColorCase{"PipeAuto", {}, false, {}, ColorCase::Plain},
    ColorCase{"PipeAlways", {"--color=always"}, false, {"NO_COLOR=1"}, ColorCase::Colored},
    ColorCase{"PipeAlwaysRows", {"--color=always", "--rows"}, false, {}, ColorCase::Raw}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkin
