/*
 * Runs the pelkin-find program on small trees made for each test and compares its exit code,
 * standard output and standard error with what its command line promises. Most tests fill a
 * TempDir, call RunFind and check the result: 0 stands for a match, 1 for none, 2 for an error.
 * Tests about permissions run the program through RunIsolated as another user, since root is not
 * stopped by file modes, and they hand the results back as one string. Two tests also walk the
 * tree with CFileCollector in the test's own process, to learn the order in which the program
 * meets the files.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "tests/cli/FindRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/ReachableProgram.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::TempDir;

using hostile::ProgramOptions;
using hostile::ProgramResult;

using test::RunFind;
using test::RunFindInto;

// The whole line standard error gets for a file that fails to open. A folder that fails has other
// wording, "could not list", so its text is not made here.
std::string CouldNotOpenMessage(const std::string& path, int error)
{
    return "pelkin-find: " + path + ": could not open (" + std::strerror(error) + ")\n";
}

// The files and folders below `folder` in walk order (a folder where its files would
// start), as root walks it.
std::vector<std::string> WalkOrderWithFolders(const std::string& folder)
{
    std::vector<std::string> order;
    CFileCollector collector;
    collector.Collect(folder, "*");
    // Each folder stands before its first file in the walk; folders without files
    // below them stand nowhere, which the test's tree does not have.
    std::set<std::string> seen;
    for (const std::string& path : collector.m_arrFiles) {
        // The search starts past the slash that follows `folder`, so `folder` itself is not in the
        // result. For /t/tree and /t/tree/sub/locked/inner.txt it gives /t/tree/sub, then
        // /t/tree/sub/locked. The ++slash steps off the slash just found, without which find would
        // return it again.
        for (std::size_t slash = folder.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash) {
            const std::string parent = path.substr(0, slash);
            // insert tells whether the folder is new, so that a folder with several files is
            // listed once, before the first of them.
            if (seen.insert(parent).second)
                order.push_back(parent);
        }
        order.push_back(path);
    }
    return order;
}

TEST(FindCommand, PrintsMatchRowsAsPathLineText)
{
    TempDir dir;
    // Three line endings in one file: CR LF, a bare line feed and none at all. The expected first
    // row shows that the carriage return is not printed either.
    dir.WriteFile("a.txt", "one foo\r\ntwo\nlast foo");
    const ProgramResult r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, dir / "a.txt:1:one foo\n" + dir / "a.txt:3:last foo\n");  // a line feed is added where none was
    EXPECT_EQ(r.err, "");
}

TEST(FindCommand, ReportsAFileThatCannotBeOpenedOnStandardError)
{
    TempDir dir;
    // A link to nothing is still collected as a file and then fails to open with ENOENT, for root
    // as for any other user, so this test needs no change of user.
    ASSERT_EQ(symlink("nowhere", (dir / "gone.txt").c_str()), 0);
    const ProgramResult r = RunFind({"foo", dir.Path()});
    // The failed open does not raise the status to 2: with no row found it stays 1, as for a
    // search without a match.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pelkin-find: " + dir / "gone.txt: could not open (No such file or directory)\n");
}

// A file name may hold the separator byte, even around digits: the path still
// prints whole, and the raw rows are as made.
class FindCommandSeparatorNames : public ::testing::TestWithParam<const char*> {};

TEST_P(FindCommandSeparatorNames, PrintsThePathWhole)
{
    TempDir dir;
    // The literals are split after each \x01 because a hex escape takes in every hex digit that
    // follows it: "\x015" would be one character. The matching line holds separators around a
    // digit too, so the text part of a row is tried along with the path.
    const std::string path = dir.WriteFile(GetParam(), "x\n4\x01" "5\x01" "foo\n");
    const ProgramResult r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.exitCode, 0);
    // Only the two separators that the row itself adds become colons; those in the name and in the
    // line stay as they are.
    EXPECT_EQ(r.out, path + ":2:4\x01" "5\x01" "foo\n");
    const ProgramResult raw = RunFind({"--rows", "foo", dir.Path()});
    // The ending NUL is added as std::string(1, '\0') because a NUL inside a plain literal would
    // end the text there when it is turned into a string.
    EXPECT_EQ(raw.out, path + "\x01" "2\x01" "4\x01" "5\x01" "foo\n" + std::string(1, '\0'));
}

TEST_P(FindCommandSeparatorNames, ReportsAFileThatCannotBeOpenedWhole)
{
    TempDir dir;
    const std::string path = dir / GetParam();
    ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
    const ProgramResult r = RunFind({"foo", dir.Path()});
    EXPECT_EQ(r.err, "pelkin-find: " + path + ": could not open (No such file or directory)\n");
    const ProgramResult raw = RunFind({"--rows", "foo", dir.Path()});
    // With --rows the failure is a row of its own on standard output: no line number, no separator
    // after the path and no line feed, just the closing NUL.
    EXPECT_EQ(raw.out, "Could not open file " + path + std::string(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Table, FindCommandSeparatorNames, ::testing::Values(
    "a\x01" "b.txt", "a\x01" "12\x01" "b.txt", "x.txt\x01" "3\x01", "\x01" "7\x01" "9.txt"));

TEST(FindCommand, RowsOptionPrintsEveryRowTextAsMadeEndedByNul)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x foo\nlast foo");
    const std::string path = dir / "a.txt";
    const ProgramResult r = RunFind({"--rows", "foo", dir.Path()});
    EXPECT_EQ(r.exitCode, 0);
    // The second row has no line feed because the file's last line has none. Plain output adds one
    // there; raw rows do not, and the NUL alone marks their end.
    EXPECT_EQ(r.out, path + "\x01" "1\x01" "x foo\n" + std::string(1, '\0') + path + "\x01" "2\x01" "last foo" + std::string(1, '\0'));
}

TEST(FindCommand, ExitsWithOneWhenNothingMatches)
{
    TempDir dir;
    dir.WriteFile("a.txt", "bar\n");
    const ProgramResult r = RunFind({"foo", dir.Path()});
    // 1 is kept for a search that worked and found nothing, so that a script can tell it from the
    // 2 of an error.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}

// A FOLDER that cannot be listed is an error, as in grep, not a search that found
// nothing: "pelkin-find: FOLDER: <why>" with FOLDER as typed, and 2.
struct FolderErrorCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* typed;  // FOLDER, relative to the test's folder
    // The errno value whose strerror text must end the message.
    int error;
    bool unprivileged;  // must run as a user that permissions stop (root reads everything)
};

// GoogleTest finds this by argument lookup and shows the case by its name; without it a failure
// would print the bytes of the struct.
void PrintTo(const FolderErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class FindCommandFolderError : public ::testing::TestWithParam<FolderErrorCase> {};

TEST_P(FindCommandFolderError, SaysWhyAndExitsWithTwo)
{
    TempDir dir("/tmp");  // where the unprivileged user reaches it, whatever $TMPDIR is
    dir.WriteFile("file.txt", "foo\n");
    dir.WriteFile("locked/inner.txt", "foo\n");
    dir.WriteFile("passonly/inner.txt", "foo\n");
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("file.txt", (dir / "to-file").c_str()), 0);
    // Opening a FIFO for reading waits until a writer comes, and none does here. A program that
    // opened it that way would hang and be reported as timed out.
    hostile::MakeFifo(dir / "fifo");
    // Mode 0000 takes away both listing and entering, while 0111 below leaves entering: a path
    // through that folder resolves, but its names cannot be read.
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0000), 0);
    ASSERT_EQ(chmod((dir / "passonly").c_str(), 0111), 0);

    const FolderErrorCase& c = GetParam();
    // The unprivileged user may not reach the build tree: every case runs a copy it can reach.
    const hostile::ReachableProgram find(PELKIN_FIND_PATH);
    if (find.Path().empty())
        GTEST_SKIP() << find.Problem();
    hostile::IsolationOptions isolation;
    isolation.unprivileged = c.unprivileged;
    hostile::ProgramOptions inFolder;
    // The cases give names relative to this folder, which is how the message can be checked to
    // repeat them exactly as typed.
    inFolder.cwd = dir.Path();
    const hostile::IsolatedOutcome outcome = hostile::RunIsolated(isolation, [&] {
        const hostile::ProgramResult r = hostile::RunProgram({find.Path(), "foo", c.typed}, inFolder);
        // The result crosses from the isolated child as text: exit code, standard output and
        // standard error, parted by line feeds. A run that timed out gives -1, which can match no
        // expected code.
        return std::to_string(r.timedOut ? -1 : r.exitCode) + "\n" + r.out + "\n" + r.err;
    });
    // A machine where the isolation cannot be set up skips the test; a child that ended in some
    // other way than returning fails it just below.
    if (outcome.end == hostile::ChildEnd::Skipped)
        GTEST_SKIP() << outcome.description;
    ASSERT_EQ(outcome.end, hostile::ChildEnd::Returned) << outcome.description;
    // "2\n\n" is exit code 2 followed by an empty standard output; the rest must be the single
    // message and nothing more.
    EXPECT_EQ(outcome.output, "2\n\npelkin-find: " + std::string(c.typed) + ": " + std::strerror(c.error) + "\n");
}

// Only the last two cases depend on permissions, so only they change the user. The others fail the
// same way for root: ENOENT where the path leads nowhere, ENOTDIR where it leads to something that
// is not a folder.
INSTANTIATE_TEST_SUITE_P(Table, FindCommandFolderError, ::testing::Values(
    FolderErrorCase{"missing", "missing", ENOENT, false},
    FolderErrorCase{"missing_with_slash", "./missing/", ENOENT, false},
    FolderErrorCase{"below_a_missing_folder", "gone/sub", ENOENT, false},
    FolderErrorCase{"dangling_link", "dangling", ENOENT, false},
    FolderErrorCase{"a_file", "file.txt", ENOTDIR, false},
    FolderErrorCase{"a_file_with_slash", "file.txt/", ENOTDIR, false},
    FolderErrorCase{"link_to_a_file", "to-file", ENOTDIR, false},
    FolderErrorCase{"a_fifo_never_waited_for", "fifo", ENOTDIR, false},
    FolderErrorCase{"unreadable", "locked", EACCES, true},
    FolderErrorCase{"only_enterable", "passonly", EACCES, true}),
    [](const ::testing::TestParamInfo<FolderErrorCase>& info) { return std::string(info.param.name); });

// A folder below FOLDER that cannot be listed is told in its place among the rows,
// like a file that cannot be opened, on every thread count; the status counts it as
// it counts those, and --no-messages silences both.
TEST(FindCommand, UnlistableFolderIsToldInItsPlace)
{
    TempDir dir("/tmp");  // where the unprivileged user reaches it, whatever $TMPDIR is
    // One sub-folder, so that the walk order is known: a.txt, locked/, then z.txt in
    // the listing's order; the rows say where the message stands.
    dir.WriteFile("tree/sub/locked/inner.txt", "foo\n");
    // A file that cannot be read stands beside the folder that cannot be listed, so one run shows
    // both messages, each with its own wording.
    dir.WriteFile("tree/sub/unread.txt", "foo\n");
    dir.WriteFile("tree/top.txt", "foo top\n");
    ASSERT_EQ(chmod((dir / "tree/sub/locked").c_str(), 0000), 0);
    ASSERT_EQ(chmod((dir / "tree/sub/unread.txt").c_str(), 0000), 0);
    const hostile::ReachableProgram find(PELKIN_FIND_PATH);
    if (find.Path().empty())
        GTEST_SKIP() << find.Problem();
    hostile::IsolationOptions isolation;
    isolation.unprivileged = true;
    const std::string tree = dir / "tree";
    // Taken before the isolated run and with this process's rights. Run as root, the walk enters
    // the locked folder, and that is how the folder gets its place in the order.
    const std::vector<std::string> order = WalkOrderWithFolders(tree);  // as root sees it
    const hostile::IsolatedOutcome outcome = hostile::RunIsolated(isolation, [&] {
        std::string all;
        for (const char* threads : {"-j1", "-j2", "-j8"}) {
            hostile::ProgramOptions together;
            // Both streams go into one, since the place of a message among the rows cannot be seen
            // once they are captured apart.
            together.stderrToStdout = true;
            const hostile::ProgramResult r = hostile::RunProgram({find.Path(), threads, "foo", tree}, together);
            // Here the streams stay apart and are joined afterwards, so any message that
            // --no-messages let through would show up after the rows.
            const hostile::ProgramResult quiet = hostile::RunProgram({find.Path(), threads, "--no-messages", "foo", tree});
            all += std::to_string(r.exitCode) + "\n" + r.out + "|" + std::to_string(quiet.exitCode) + "\n" + quiet.out +
                   quiet.err + "|";
        }
        return all;
    });
    if (outcome.end == hostile::ChildEnd::Skipped)
        GTEST_SKIP() << outcome.description;
    ASSERT_EQ(outcome.end, hostile::ChildEnd::Returned) << outcome.description;
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make the folder unreadable for another user here";
    std::string together;
    // Only three paths of the walk leave a trace in the output. The others, the folder sub and the
    // file inside the locked folder, are passed over: the first is listed without trouble and the
    // second is never reached.
    for (const std::string& path : order) {
        if (path == tree + "/sub/locked")
            together += "pelkin-find: " + path + ": could not list (" + std::strerror(EACCES) + ")\n";
        else if (path == tree + "/sub/unread.txt")
            together += CouldNotOpenMessage(path, EACCES);
        else if (path == tree + "/top.txt")
            together += path + ":1:foo top\n";
    }
    // One round is "code, newline, output, bar", first with messages and then without. Both codes
    // are 0 because top.txt matches, whatever failed beside it.
    const std::string once = "0\n" + together + "|0\n" + tree + "/top.txt:1:foo top\n|";
    // Three equal rounds, one for each thread count, so threads may change neither the order nor
    // the codes.
    EXPECT_EQ(outcome.output, once + once + once);
}

TEST(FindCommand, ReadableFolderIsSearchedWhateverItIsCalled)
{
    TempDir dir;
    dir.WriteFile("sub/a.txt", "foo\n");
    ASSERT_EQ(symlink("sub", (dir / "link").c_str()), 0);
    // The same folder in four spellings: plain, with a slash at the end, through a link and
    // through "..". A link given as FOLDER is followed.
    for (const std::string& typed : {dir / "sub", dir / "sub/", dir / "link", dir / "sub/../sub"}) {
        const ProgramResult r = RunFind({"foo", typed});
        EXPECT_EQ(r.exitCode, 0) << typed << ": " << r.err;
        EXPECT_EQ(r.err, "") << typed;
    }
    EXPECT_EQ(RunFind({"bar", dir / "sub"}).exitCode, 1);  // listed, nothing found: no message
}

TEST(FindCommand, OptionsSetCaseWordAndPattern)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x FOO y\nfoobar\n");
    dir.WriteFile("b.h", "foo\n");
    // By default case is ignored and a match may lie inside a longer word, so both lines of a.txt
    // are found; b.h is kept out by the pattern. Here the option also stands after the operands.
    EXPECT_EQ(RunFind({"foo", dir.Path(), "-p", "*.txt"}).out, dir / "a.txt:1:x FOO y\n" + dir / "a.txt:2:foobar\n");
    // Matching case drops the FOO line, and foobar stays because whole words were not asked for.
    EXPECT_EQ(RunFind({"-s", "--pattern", "*.txt", "foo", dir.Path()}).out, dir / "a.txt:2:foobar\n");
    // Whole words drop foobar but still ignore case, so FOO answers to foo. The pattern is joined
    // to its option with no space.
    EXPECT_EQ(RunFind({"--whole-word", "-p*.txt", "foo", dir.Path()}).out, dir / "a.txt:1:x FOO y\n");
    // Two short options in one word, and a long option with its value after an equals sign.
    EXPECT_EQ(RunFind({"-sw", "--pattern=*.txt", "FOO", dir.Path()}).out, dir / "a.txt:1:x FOO y\n");
    EXPECT_EQ(RunFind({"--match-case", "-p", "*.h", "foo", dir.Path()}).out, dir / "b.h:1:foo\n");
}

TEST(FindCommand, DefaultPatternNeedsADotInThePath)
{
    TempDir dir;
    dir.WriteFile("Makefile", "foo\n");
    dir.WriteFile("a.txt", "foo\n");
    EXPECT_EQ(RunFind({"foo", dir.Path()}).out, dir / "a.txt:1:foo\n");
    // Both files match now. Their rows would come in walk order, which this test does not look up,
    // so the status is what it compares.
    EXPECT_EQ(RunFind({"-p", "*", "foo", dir.Path()}).exitCode, 0);
}

TEST(FindCommand, ArgumentsAfterDoubleDashAreOperands)
{
    TempDir dir;
    dir.WriteFile("a.txt", "use -c here\n");
    // After "--" the "-c" is the text to find; read as the option it would ask for a count and
    // leave the folder as FIND_TEXT.
    const ProgramResult r = RunFind({"--", "-c", dir.Path()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, dir / "a.txt:1:use -c here\n");
}

TEST(FindCommand, NothingSearchedExitsWithTwoAndSaysWhy)
{
    TempDir dir;
    // An empty text, folder and pattern in turn. Each must end in 2 and not in 1, which would
    // claim that a search took place. The first list names its type because bare inner braces give
    // the compiler nothing to deduce it from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"", dir.Path()}, {"foo", ""}, {"-p", "", "foo", dir.Path()}}) {
        const ProgramResult r = RunFind(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("nothing searched"), std::string::npos) << r.err;
    }
}

TEST(FindCommand, BadUsageExitsWithTwoAndAMessage)
{
    // No arguments at all, "-h" without a text to find, a short and a long option that do not
    // exist, and an option whose value is lacking. The exact wording is checked by the table
    // further down.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-h"}, {"-x", "a", "b"}, {"--nope", "a", "b"}, {"a", "b", "-p"}}) {
        const ProgramResult r = RunFind(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("pelkin-find: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;  // what stderr must say
};

// Each argument is quoted so that an empty one can still be seen in a failure report.
void PrintTo(const UsageCase& c, std::ostream* out)
{
    for (const std::string& a : c.args)
        *out << "'" << a << "' ";
}

class FindCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(FindCommandUsage, NamesTheOffendingOptionAsTyped)
{
    const ProgramResult r = RunFind(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // The whole of standard error is compared, so a second message or a changed last line fails
    // the test as well.
    EXPECT_EQ(r.err, "pelkin-find: " + GetParam().message + "\nTry 'pelkin-find --help' for more information.\n");
}

// The cases fix how options are read. In "-sxw" just the bad letter is named, and in "-sp" the
// value is missed by the last letter. A long name may be shortened while it fits one option, so
// "--nul=1" is understood and "--c" is ambiguous. 0 and 1025 lie just outside the thread range.
// "-A0" still counts as asking for context, and in "--rows -xc" the unknown option is told before
// the clash.
INSTANTIATE_TEST_SUITE_P(Table, FindCommandUsage, ::testing::Values(
    UsageCase{{"-x", "a", "b"}, "unknown option '-x'"},
    UsageCase{{"-sxw", "a", "b"}, "unknown option '-x'"},
    UsageCase{{"--nope", "a", "b"}, "unknown option '--nope'"},
    UsageCase{{"--rows=1", "a", "b"}, "option '--rows' takes no argument"},
    UsageCase{{"--version=2"}, "option '--version' takes no argument"},
    UsageCase{{"--help=x"}, "option '--help' takes no argument"},
    UsageCase{{"--match-case=yes", "a", "b"}, "option '--match-case' takes no argument"},
    UsageCase{{"--rows", "-xc", "a", "b"}, "unknown option '-x'"},
    UsageCase{{"a", "b", "-p"}, "option '-p' needs an argument"},
    UsageCase{{"a", "b", "-sp"}, "option '-p' needs an argument"},
    UsageCase{{"a", "b", "--pattern"}, "option '--pattern' needs an argument"},
    UsageCase{{"a", "b", "-j"}, "option '-j' needs an argument"},
    UsageCase{{"-j0", "a", "b"}, "option '-j' needs a number of threads from 1 to 1024, not '0'"},
    UsageCase{{"-sj", "1025", "a", "b"}, "option '-j' needs a number of threads from 1 to 1024, not '1025'"},
    UsageCase{{"--threads=2x", "a", "b"}, "option '--threads' needs a number of threads from 1 to 1024, not '2x'"},
    UsageCase{{"--threads", "-1", "a", "b"}, "option '--threads' needs a number of threads from 1 to 1024, not '-1'"},
    UsageCase{{"--color=yes", "a", "b"}, "option '--color' needs auto, always or never, not 'yes'"},
    UsageCase{{"a", "b", "--color", "Always"}, "option '--color' needs auto, always or never, not 'Always'"},
    UsageCase{{"a", "b", "--color"}, "option '--color' needs an argument"},
    UsageCase{{"--rows", "-c", "a", "b"}, "option '--rows' cannot be combined with --count or --files-with-matches"},
    UsageCase{{"-l", "a", "b", "--rows"}, "option '--rows' cannot be combined with --count or --files-with-matches"},
    UsageCase{{"-L", "--rows", "a"}, "option '--rows' cannot be combined with --count or --files-with-matches"},
    UsageCase{{"--c", "a"}, "option '--c' is ambiguous; possibilities: '--case-sensitive' '--count' '--context' '--color'"},
    UsageCase{{"a", "--no=1"}, "option '--no' is ambiguous; possibilities: '--no-filename' '--no-line-number' '--no-messages'"},
    UsageCase{{"--nul=1", "a"}, "option '--nul' takes no argument"},
    UsageCase{{"-m", "x", "a"}, "option '-m' needs a number of lines, not 'x'"},
    UsageCase{{"--max-count=-1", "a"}, "option '--max-count' needs a number of lines, not '-1'"},
    UsageCase{{"-A", "", "a"}, "option '-A' needs a number of lines, not ''"},
    UsageCase{{"--context", "2k", "a"}, "option '--context' needs a number of lines, not '2k'"},
    UsageCase{{"-C", "1", "-c", "a"}, "context (-A, -B, -C) cannot be combined with --rows, --count, --files-with-matches or --files-without-match"},
    UsageCase{{"-l", "-B2", "a"}, "context (-A, -B, -C) cannot be combined with --rows, --count, --files-with-matches or --files-without-match"},
    UsageCase{{"--rows", "-A0", "a"}, "context (-A, -B, -C) cannot be combined with --rows, --count, --files-with-matches or --files-without-match"},
    UsageCase{{"-s"}, "FIND_TEXT is needed"}));

TEST(FindCommand, OptionsAfterOperandsWorkWhateverTheEnvironment)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x FOO y\nfoo\n");
    ProgramOptions posixly;
    // With this variable set, getopt and programs that follow it stop reading options at the first
    // operand. The program must read its arguments alike with it and without it.
    posixly.environment = {"POSIXLY_CORRECT=1"};
    EXPECT_EQ(RunFind({"FOO", dir.Path(), "-s", "--", "-p"}, posixly).exitCode, 2);  // "-p" after "--" is a third operand
    const ProgramResult ok = RunFind({"FOO", dir.Path(), "-s"}, posixly);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, dir / "a.txt:1:x FOO y\n");
}

TEST(FindCommand, WriteFailureEndsTheRunAtOnceWithTwo)
{
    // The first file collected makes more output than one block, so its rows fail to be
    // written; on one thread the second must then never be opened (with more threads it
    // may have been read ahead already: the engine's own tests show those stop at once).
    TempDir dir;
    std::string many;
    // 60000 lines of 4 bytes are 240000 bytes of input, and the output is larger still because
    // every row repeats the path and a number.
    for (int i = 0; i < 60000; ++i)
        many += "foo\n";
    dir.WriteFile("a.txt", many);
    dir.WriteFile("b.txt", many);
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    ASSERT_EQ(collector.m_arrFiles.size(), 2u);
    // inotify reports a bare file name, so the folder and its slash are cut off before the two are
    // compared.
    const std::string second = collector.m_arrFiles[1].substr(dir.Path().size() + 1);

    for (const char* threads : {"-j1", "-j4"}) {
        // Non-blocking, so that the read loop below ends with an error once the queue is empty and
        // does not wait for more events.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // The watch must stand before the program starts, as only opens that happen from now on
        // are queued.
        ASSERT_GE(inotify_add_watch(watch, dir.Path().c_str(), IN_OPEN), 0);
        // Each write to /dev/full fails with ENOSPC, the error of a full disk.
        const ProgramResult r = RunFindInto({threads, "foo", dir.Path()}, "/dev/full");

        std::set<std::string> opened;
        // The records are read in place as inotify_event, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char events[65536];
        ssize_t got = 0;
        while ((got = read(watch, events, sizeof events)) > 0) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event about the watched folder itself, such as the program opening it to list
                // it, carries no name and has a len of 0.
                if (event->len > 0)
                    opened.insert(event->name);
                // Records differ in length: len counts the name with its padding, so the next
                // record starts that far behind the fixed part.
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        EXPECT_EQ(r.exitCode, 2) << threads;
        EXPECT_EQ(r.err, "pelkin-find: cannot write the output: No space left on device\n") << threads;
        if (std::string(threads) == "-j1") {
            EXPECT_EQ(opened.count(second), 0u) << "the run went on after the output had failed";
        }
    }
}

TEST(FindCommand, ReaderThatGoesAwayEndsTheRun)
{
    // As "pelkin-find ... | head -1": take a little output, close the pipe, and the
    // program must end, killed by SIGPIPE by default or with 2 when it ignores it.
    TempDir dir;
    std::string many;
    // 400000 rows are far more than a pipe holds, so the program is still writing when the pipe is
    // closed.
    for (int i = 0; i < 400000; ++i)
        many += "foo\n";
    dir.WriteFile("a.txt", many);
    for (const char* threads : {"-j1", "-j3"}) {
        for (const bool ignorePipe : {false, true}) {
            ProgramOptions options;
            options.closeOutputAfter = 1;
            // An ignored signal stays ignored in the program that is started, so its write gets
            // EPIPE where it would otherwise be killed.
            options.ignoreSigpipe = ignorePipe;
            const ProgramResult r = RunFind({threads, "foo", dir.Path()}, options);
            // A program that took no notice of the closed pipe and kept going would be caught
            // here.
            EXPECT_FALSE(r.timedOut) << threads;
            EXPECT_FALSE(r.out.empty()) << threads;
            if (ignorePipe) {
                // The failed write is an ordinary output error then: the program ends by itself
                // with 2, and no signal ended it.
                EXPECT_EQ(r.exitCode, 2) << threads;
                EXPECT_EQ(r.signal, 0) << threads;
            } else {
                EXPECT_EQ(r.signal, SIGPIPE) << threads;
            }
        }
    }
}

TEST(FindCommand, HelpAndVersionReportAFailedWrite)
{
    for (const char* option : {"--help", "--version"}) {
        // Such a short text can wait in a buffer until the program ends, so the failure may come
        // only with the last flush, and the status must still tell of it.
        const ProgramResult r = RunFindInto({option}, "/dev/full");
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.err.find("pelkin-find: cannot write the output: "), std::string::npos) << r.err;
    }
}

TEST(FindCommand, HelpAndVersion)
{
    const ProgramResult help = RunFind({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with start 0 can match only at the beginning, so this asks whether the help starts
    // with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: pelkin-find [OPTIONS] FIND_TEXT [FOLDER...]\n", 0), 0u);
    for (const char* option :
         {"--ignore-case", "--match-case", "--case-sensitive", "--whole-word", "--invert-match", "--pattern", "--count",
          "--files-with-matches", "--files-without-match", "--quiet", "--max-count", "--after-context",
          "--before-context", "--context", "--with-filename", "--no-filename", "--no-line-number", "--null",
          "--no-messages", "--color", "--threads", "--rows", "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // Every line fits a terminal of 80 columns.
    for (std::size_t at = 0, end = 0; at < help.out.size(); at = end + 1) {
        end = help.out.find('\n', at);
        // The difference leaves out the line feed, so exactly 80 bytes of text still pass.
        EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);
    }
    // -h is grep's: no paths; it is not --help.
    EXPECT_NE(RunFind({"-h"}).out, help.out);

    const ProgramResult version = RunFind({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version is compared in full, so a new version number has to be entered here as well.
    EXPECT_EQ(version.out, "pelkin-find 1.0.0.1\n");
}

TEST(FindCommand, ManyRowsAllArriveThroughTheBlockBuffer)
{
    TempDir dir;
    std::string content;
    // The number in the text is one less than the line's own number, so a row that is lost,
    // doubled or given the wrong number can be told apart.
    for (int i = 0; i < 200000; ++i)
        content += "foo " + std::to_string(i) + "\n";
    dir.WriteFile("big.txt", content);
    const ProgramResult one = RunFind({"-j", "1", "foo", dir.Path()});
    ASSERT_EQ(one.exitCode, 0);
    std::size_t lines = 0;
    for (char c : one.out)
        lines += c == '\n';
    // Stops the test before the end of the output is cut out below, which needs an output at least
    // as long as the last row.
    ASSERT_EQ(lines, 200000u);
    const std::string last = dir / "big.txt:200000:foo 199999\n";
    ASSERT_EQ(one.out.substr(one.out.size() - last.size()), last);
    // With threads the output is the one-thread run's, byte for byte.
    for (const std::vector<std::string>& threads : {std::vector<std::string>{}, std::vector<std::string>{"-j", "4"}}) {
        // An empty list leaves the thread count to the program's default; the other asks for 4.
        std::vector<std::string> args = threads;
        args.insert(args.end(), {"foo", dir.Path()});
        const ProgramResult r = RunFind(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // EXPECT_TRUE on the comparison keeps a failure from printing both outputs, which are
        // several megabytes each.
        EXPECT_TRUE(r.out == one.out) << "threads: " << (threads.empty() ? "default" : threads[1]);
    }
}

}  // namespace
}  // namespace pelkin
