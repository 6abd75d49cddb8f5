// Each output option of pelkin-find against a plain reading of its rules, byte for
// byte, on generated trees at 1, 2 and 8 threads: selection (-v, -m), context (-A,
// -B, -C), what each row shows (-h, --no-line-number, -Z), the forms (-c, -l, -L),
// -q, several folders and the line numbers an editor follows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "tests/cli/FindRun.h"
#include "tests/reference/ReferenceFindOutput.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using hostile::ProgramResult;
using reference::ReferenceOutputOptions;
using test::RunFind;
using test::TempDir;

// A line of a generated file: what trees hold around a find text "foo".
std::string RandomLine(std::mt19937& random)
{
    static const char* const kinds[] = {
        "foo\n", "a FOO b\n", "nothing here\n", "\n", "x\r\n", "lone\rcr foo\n", "fo\no\n", "with\0nul foo\n",
        "foo at end", "word foo\r\n", "Foo-bar\n", "plain\n", "\x1a" "after end foo\n",
    };
    const std::size_t pick = random() % (std::size(kinds) + 3);
    if (pick < std::size(kinds)) {
        const char* kind = kinds[pick];
        // The NUL inside counts: the lengths are those of the literals.
        static const std::size_t lengths[] = {4, 8, 13, 1, 3, 12, 6, 13, 10, 10, 8, 6, 15};
        return std::string(kind, lengths[pick]);
    }
    // Lines longer than a piece, with the find text before, across or after a piece's end.
    std::string line(2040 + random() % 4200, 'q');
    const std::size_t at = random() % (line.size() - 3);
    line.replace(at, 3, "foo");
    return line + (random() % 4 == 0 ? "\r\n" : "\n");
}

// Files below `root`: some in sub-folders, names with spaces and line feeds.
void BuildTree(const TempDir& dir, const std::string& root, unsigned seed)
{
    std::mt19937 random(seed);
    const char* const folders[] = {"", "sub/", "sub/deep er/", "two\nlines/"};
    const int files = 3 + static_cast<int>(random() % 8);
    for (int f = 0; f < files; ++f) {
        std::string content;
        const int lines = static_cast<int>(random() % 12);
        for (int l = 0; l < lines; ++l)
            content += RandomLine(random);
        dir.WriteFile(root + "/" + folders[random() % std::size(folders)] + "f " + std::to_string(f) + ".txt", content);
    }
}

std::vector<reference::ReferenceFile> FilesOf(const std::string& folder)
{
    CFileCollector collector;
    collector.Collect(folder, "*.*");
    return reference::ReadReferenceFiles(collector.m_arrFiles);
}

struct OracleCase {
    const char* name;
    std::vector<std::string> args;
    ReferenceOutputOptions options;
    bool matchCase = false;
    bool wholeWord = false;
};

void PrintTo(const OracleCase& c, std::ostream* out)
{
    *out << c.name;
}

using Form = ReferenceOutputOptions::Form;

const OracleCase kCases[] = {
    {"Default", {}, {}},
    {"Invert", {"-v"}, {.invert = true}},
    {"MaxCount", {"-m", "2"}, {.maxCount = 2}},
    {"MaxCountZero", {"--max-count=0"}, {.maxCount = 0}},
    {"After", {"-A", "1"}, {.after = 1}},
    {"Before", {"-B2"}, {.before = 2}},
    {"Context", {"-C", "1"}, {.before = 1, .after = 1}},
    {"ContextWide", {"--context=3"}, {.before = 3, .after = 3}},
    {"ContextAndMaxCount", {"-C1", "-m", "1"}, {.maxCount = 1, .before = 1, .after = 1}},
    {"AfterAndMaxCount", {"-A", "3", "-m2"}, {.maxCount = 2, .after = 3}},
    {"InvertContext", {"-v", "-C", "1"}, {.invert = true, .before = 1, .after = 1}},
    {"NoPath", {"-h"}, {.withPath = false}},
    {"NoLineNumber", {"--no-line-number"}, {.lineNumbers = false}},
    {"BareContext", {"-h", "--no-line-number", "-B", "1"}, {.before = 1, .withPath = false, .lineNumbers = false}},
    {"PathAgain", {"-h", "-H"}, {}},
    {"Null", {"-Z"}, {.nullAfterPath = true}},
    {"NullContext", {"--null", "-A", "1"}, {.after = 1, .nullAfterPath = true}},
    {"Counts", {"-c"}, {.form = Form::Counts}},
    {"CountsNull", {"-c", "-Z"}, {.form = Form::Counts, .nullAfterPath = true}},
    {"CountsNoPath", {"-c", "-h"}, {.form = Form::Counts, .withPath = false}},
    {"CountsInverted", {"-cv"}, {.form = Form::Counts, .invert = true}},
    {"CountsCapped", {"-c", "-m", "1"}, {.form = Form::Counts, .maxCount = 1}},
    {"Files", {"-l"}, {.form = Form::Files}},
    {"FilesNull", {"-lZ"}, {.form = Form::Files, .nullAfterPath = true}},
    {"FilesInverted", {"-l", "-v"}, {.form = Form::Files, .invert = true}},
    {"FilesNoneSelected", {"-l", "-m", "0"}, {.form = Form::Files, .maxCount = 0}},
    {"FilesWithoutNoneSelected", {"-L", "-m0"}, {.form = Form::FilesWithout, .maxCount = 0}},
    {"CountsNoneSelected", {"-c", "-m", "0"}, {.form = Form::Counts, .maxCount = 0}},
    {"FilesWithout", {"-L"}, {.form = Form::FilesWithout}},
    {"FilesWithoutNull", {"--files-without-match", "-Z"}, {.form = Form::FilesWithout, .nullAfterPath = true}},
    {"FilesWithoutAfterFiles", {"-l", "-L"}, {.form = Form::FilesWithout}},
    {"FilesAfterFilesWithout", {"-L", "-l"}, {.form = Form::Files}},
    {"CaseWordContext", {"-s", "-w", "-C", "1"}, {.before = 1, .after = 1}, true, true},
};

class FindOracle : public ::testing::TestWithParam<std::tuple<OracleCase, int, unsigned>> {};

TEST_P(FindOracle, PrintsWhatThePlainReadingGives)
{
    const auto& [c, threads, seed] = GetParam();
    TempDir dir;
    BuildTree(dir, "tree", seed);
    const std::string tree = dir / "tree";
    reference::ReferenceQuery query{.findText = "foo", .matchCase = c.matchCase, .wholeWord = c.wholeWord};
    const std::string expected = reference::ReferenceFindOutput(FilesOf(tree), query, c.options);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-j", std::to_string(threads), "--color=never", "foo", tree});
    const ProgramResult r = RunFind(args);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.out, expected);
    // The status is that of the lines selected, whatever the form (-L too, as in grep).
    ReferenceOutputOptions selection{.form = Form::Files, .invert = c.options.invert, .maxCount = c.options.maxCount};
    const bool selected = !reference::ReferenceFindOutput(FilesOf(tree), query, selection).empty();
    EXPECT_EQ(r.exitCode, selected ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FindOracle,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(1, 2, 8),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_j" +
                                    std::to_string(std::get<1>(info.param)) + "_seed" +
                                    std::to_string(std::get<2>(info.param));
                         });

// -q prints nothing and says by its status alone whether a line was selected.
TEST(FindOracleQuiet, StatusAloneTells)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        TempDir dir;
        BuildTree(dir, "tree", seed);
        for (const bool invert : {false, true}) {
            const std::string expected = reference::ReferenceFindOutput(
                FilesOf(dir / "tree"), {.findText = "foo"}, {.invert = invert});
            for (const char* threads : {"-j1", "-j2", "-j8"}) {
                std::vector<std::string> args = {"-q", threads, "foo", dir / "tree"};
                if (invert)
                    args.insert(args.begin(), "-v");
                const ProgramResult r = RunFind(args);
                ASSERT_EQ(r.out, "");
                ASSERT_EQ(r.exitCode, expected.empty() ? 1 : 0) << seed << threads;
            }
        }
    }
}

// Several folders are searched one after the other, as one output: a group of context
// ends where the next folder's begins; a bad folder is told in its turn and makes the
// status 2 once the others are searched.
TEST(FindOracleFolders, AreSearchedInTheOrderGiven)
{
    TempDir dir;
    BuildTree(dir, "one", 4);
    BuildTree(dir, "two", 5);
    std::vector<reference::ReferenceFile> files = FilesOf(dir / "two");
    const std::vector<reference::ReferenceFile> one = FilesOf(dir / "one");
    files.insert(files.end(), one.begin(), one.end());
    const std::string expected = reference::ReferenceFindOutput(files, {.findText = "foo"}, {.before = 1, .after = 1});
    ASSERT_FALSE(expected.empty());
    for (const char* threads : {"-j1", "-j2", "-j8"}) {
        const ProgramResult r = RunFind({threads, "-C1", "foo", dir / "two", dir / "none", dir / "one"});
        EXPECT_EQ(r.out, expected) << threads;
        EXPECT_EQ(r.err, "pelkin-find: " + dir / "none" + ": No such file or directory\n");
        EXPECT_EQ(r.exitCode, 2);
        const ProgramResult silent = RunFind({threads, "--no-messages", "-C1", "foo", dir / "two", dir / "none", dir / "one"});
        EXPECT_EQ(silent.out, expected);
        EXPECT_EQ(silent.err, "");
        EXPECT_EQ(silent.exitCode, 2);
    }
}

// Files of several read blocks: context across the blocks' ends, and in and around a
// line longer than what a block keeps over, whose pieces come in several blocks.
TEST(FindOracleLarge, ContextAcrossBlocksIsThatOfThePlainReading)
{
    TempDir dir;
    std::mt19937 random(7);
    std::string big;
    for (int i = 0; i < 60000; ++i) {
        if (i == 30000) {
            std::string huge(300 * 1024, 'h');
            for (const std::size_t at : {5u, 2047u * 40 + 3, 2047u * 64 - 1, 200000u})
                huge.replace(at, 3, "foo");
            big += huge + "\r\n";
        }
        big += random() % 500 == 0 ? "a foo line\n" : (random() % 3 == 0 ? "x\r\n" : "plain line of text\n");
    }
    dir.WriteFile("tree/big.txt", big);
    dir.WriteFile("tree/small.txt", "foo\n");
    const std::vector<reference::ReferenceFile> files = FilesOf(dir / "tree");
    for (const auto& [args, options] : std::vector<std::pair<std::vector<std::string>, ReferenceOutputOptions>>{
             {{"-C", "3"}, {.before = 3, .after = 3}},
             {{"-B", "70"}, {.before = 70}},
             {{"-A", "5", "-m", "20"}, {.maxCount = 20, .after = 5}},
             {{"-v", "-C", "1", "-m", "5000"}, {.invert = true, .maxCount = 5000, .before = 1, .after = 1}}}) {
        const std::string expected = reference::ReferenceFindOutput(files, {.findText = "foo"}, options);
        for (const char* threads : {"-j1", "-j2", "-j8"}) {
            std::vector<std::string> argv = args;
            argv.insert(argv.end(), {threads, "foo", dir / "tree"});
            const ProgramResult r = RunFind(argv);
            ASSERT_TRUE(r.out == expected) << args[0] << " " << args[1] << " " << threads;
        }
    }
}

// No FOLDER is the current folder, its paths starting "./" as grep's do.
TEST(FindOracleFolders, NoneMeansTheCurrentFolder)
{
    TempDir dir;
    BuildTree(dir, "tree", 6);
    const std::string expected = reference::ReferenceFindOutput(FilesOf("."), {.findText = "foo"}, {});
    hostile::ProgramOptions inTree;
    inTree.cwd = dir / "tree";
    const ProgramResult here = RunFind({"foo", "."}, inTree);
    const ProgramResult none = RunFind({"foo"}, inTree);
    EXPECT_EQ(none.out, here.out);
    EXPECT_EQ(none.exitCode, here.exitCode);
    EXPECT_NE(none.out.find("./"), std::string::npos);
}

// The line number is the line's, line feeds counted, the same for every piece of a
// long line; --rows keeps the piece numbers.
TEST(FindOracleLines, NumbersAreThoseAnEditorFollows)
{
    TempDir dir;
    const std::string path = dir.WriteFile("a.txt", std::string(5000, 'x') + " foo\nfoo two\n" + std::string(4094, 'y') + "foo\n");
    for (const char* threads : {"-j1", "-j8"}) {
        const ProgramResult r = RunFind({threads, "foo", dir.Path()});
        EXPECT_EQ(r.out, path + ":1:" + std::string(5000 - 2 * 2047, 'x') + " foo\n" + path + ":2:foo two\n" + path +
                             ":3:foo\n");
        const ProgramResult rows = RunFind({threads, "--rows", "foo", dir.Path()});
        EXPECT_EQ(rows.out, path + "\x01" "3\x01" + std::string(5000 - 2 * 2047, 'x') + " foo\n" + '\0' + path +
                                "\x01" "4\x01" "foo two\n" + '\0' + path + "\x01" "7\x01" "foo\n" + '\0');
    }
}

}  // namespace
}  // namespace pelkin
