/*
 * Runs whole searches over small temporary folders and checks the rows they give against rows
 * worked out by hand. Each test writes its files, makes a request and passes it to RunSearch with
 * a recording sink; the comparison is then made on the raw rows, on the text form with the folder
 * shortened, or on the recorded first-field lengths. Where several files or an unopenable one give
 * rows, some tests run the collector on the same folder first and build the expected rows in its
 * order, since that order is not fixed by the test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::RecordingSink;
using test::TempDir;

// With the defaults a request takes every file, ignores case and also finds the text inside longer
// words.
SearchRequest Request(std::string findText, std::string folder, std::string pattern = "*", bool matchCase = false,
                      bool wholeWord = false)
{
    return SearchRequest{std::move(findText), std::move(folder), std::move(pattern), matchCase, wholeWord};
}

// Rows of a run, readable, with the temporary folder's path shown as "~".
std::string Search(const TempDir& dir, const SearchRequest& request)
{
    // For requests that run: a refused one fails the expectation here. In the text form separators
    // show as "|", a row's own line feed as "\n" spelled out, and each row ends with a real line
    // feed, so "foo" without a line feed can be told from "foo\n".
    RecordingSink sink;
    EXPECT_TRUE(RunSearch(request, sink));
    const std::string text = sink.Text();
    std::string shown;
    std::size_t from = 0;
    // `from` stands just past the last path replaced, so each turn copies only the text between
    // two paths; the append after the loop adds the rest, or the whole text if no path was found.
    for (std::size_t at = text.find(dir.Path()); at != std::string::npos; at = text.find(dir.Path(), from)) {
        shown.append(text, from, at - from).append(1, '~');
        from = at + dir.Path().size();
    }
    return shown.append(text, from, std::string::npos);
}

TEST(SearchRun, AnEmptyInputDoesNothing)
{
    TempDir dir;
    dir.WriteFile("a.txt", "foo\n");
    // The last find text needs its explicit length of 4: built from the bare literal it would stop
    // at the NUL and merely repeat the first case.
    for (const SearchRequest& request : {Request("", dir.Path()), Request("foo", ""), Request("foo", dir.Path(), ""),
                                         Request(std::string("\0foo", 4), dir.Path())}) {
        RecordingSink sink;
        EXPECT_FALSE(RunSearch(request, sink));
        EXPECT_TRUE(sink.rows.empty());
    }
}

// Unlike an empty input, these requests count as run: Search expects true from each, with no rows.
TEST(SearchRun, MissingFolderOrNoMatchingFileRunsAndFindsNothing)
{
    TempDir dir;
    dir.WriteFile("a.txt", "foo\n");
    dir.WriteFile("empty.txt", "");
    EXPECT_EQ(Search(dir, Request("foo", dir / "missing")), "");
    EXPECT_EQ(Search(dir, Request("foo", dir.Path(), "*.h")), "");
    EXPECT_EQ(Search(dir, Request("bar", dir.Path())), "");
}

TEST(SearchRun, RowsCarryPathPieceNumberAndLineAsMade)
{
    TempDir dir;
    dir.WriteFile("a.txt", "one foo\r\ntwo\nthree FOO foo foo\nlast foo");
    RecordingSink sink;
    ASSERT_TRUE(RunSearch(Request("foo", dir.Path()), sink));
    const std::string path = dir / "a.txt";
    // Line two gives no row but is still counted, so the next number is 3. The literals are split
    // after \x01 because a hex escape takes in every hex digit that follows it.
    EXPECT_EQ(sink.rows, (std::vector<std::string>{
                             path + "\x01" "1\x01one foo\n",
                             path + "\x01" "3\x01three FOO foo foo\n",  // one row per line, however many hits
                             path + "\x01" "4\x01last foo",             // the last line keeps having no line feed
                         }));
}

TEST(SearchRun, FileThatCannotBeOpenedGetsOneRowInItsPlace)
{
    TempDir dir;
    dir.WriteFile("sub/a.txt", "foo\n");
    // The link's target does not exist, so opening it fails although the name is in the folder.
    ASSERT_EQ(symlink("nowhere", (dir / "sub/broken.txt").c_str()), 0);
    dir.WriteFile("sub/z.txt", "foo\n");
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    std::vector<std::string> expected;
    for (const std::string& path : collector.m_arrFiles)
        expected.push_back(path.ends_with("broken.txt") ? "Could not open file " + path : path + "\x01" "1\x01" "foo\n");
    RecordingSink sink;
    ASSERT_TRUE(RunSearch(Request("foo", dir.Path()), sink));
    EXPECT_EQ(sink.rows, expected);
}

// The number counts pieces, not lines: "first" is 1, the 2047 x bytes fill 2, the rest of that
// same line is 3, and the line after it is 4.
TEST(SearchRun, OverLongLineMatchesOnItsSecondPieceWithThatPiecesNumber)
{
    TempDir dir;
    dir.WriteFile("long.txt", "first\n" + std::string(2047, 'x') + "tail foo\nafter foo\n");
    EXPECT_EQ(Search(dir, Request("foo", dir.Path())), "~/long.txt|3|tail foo\\n\n~/long.txt|4|after foo\\n\n");
}

TEST(SearchRun, LineIsShownUpToItsFirstNulAndSeparatorBytesStayInIt)
{
    TempDir dir;
    // Row 1 loses its line feed together with the hidden part, and the third line gives no row
    // because its "foo" lies behind the NUL. The size less one leaves out the literal's own
    // terminator.
    static const char kContent[] = "foo\0hidden\nfoo\x01more\nhidden\0foo\n";
    dir.WriteFile("a.txt", std::string(kContent, sizeof kContent - 1));
    EXPECT_EQ(Search(dir, Request("foo", dir.Path())), "~/a.txt|1|foo\n~/a.txt|2|foo|more\\n\n");
}

// A search cuts its texts at their first NUL where it starts: what follows the NUL
// (here a line feed, which would make every piece be tested) takes no part.
TEST(SearchRun, TextsEndAtTheirFirstNul)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x foo\nbar\nFOO\n");
    dir.WriteFile("b.h", "foo\n");
    EXPECT_EQ(Search(dir, Request(std::string("foo\0\nbar", 8), dir.Path(), "*.txt")), "~/a.txt|1|x foo\\n\n~/a.txt|3|FOO\\n\n");
    EXPECT_EQ(Search(dir, Request(std::string("FOO\0x", 5), dir.Path(), "*", true)), "~/a.txt|3|FOO\\n\n");
    EXPECT_EQ(Search(dir, Request("foo", dir.Path(), std::string("*.h\0*", 5))), "~/b.h|1|foo\\n\n");
    EXPECT_EQ(Search(dir, Request("foo", std::string(dir.Path()) + std::string("\0/none", 6), "*.txt")),
              "~/a.txt|1|x foo\\n\n~/a.txt|3|FOO\\n\n");
}

TEST(SearchRun, OptionsReachTheMatcher)
{
    TempDir dir;
    dir.WriteFile("a.txt", "x foo\nx FOO y\nfoobar\n\xC3\x89" "COLE\n");
    EXPECT_EQ(Search(dir, Request("foo", dir.Path(), "*", true, false)), "~/a.txt|1|x foo\\n\n~/a.txt|3|foobar\\n\n");
    EXPECT_EQ(Search(dir, Request("foo", dir.Path(), "*", false, true)), "~/a.txt|1|x foo\\n\n~/a.txt|2|x FOO y\\n\n");
    EXPECT_EQ(Search(dir, Request("FOO", dir.Path(), "*", true, true)), "~/a.txt|2|x FOO y\\n\n");
    // Case is ignored beyond ASCII too: the small é finds the capital É.
    EXPECT_EQ(Search(dir, Request("\xC3\xA9" "cole", dir.Path())), "~/a.txt|4|\xC3\x89" "COLE\\n\n");
}

TEST(SearchRun, FilesComeInCollectedOrderAndLinesInOrderWithinEach)
{
    TempDir dir;
    dir.WriteFile("a.h", "foo 1\nfoo 2\n");
    dir.WriteFile("b.h", "foo 3\n");
    dir.WriteFile("c.cpp", "foo 4\n");
    CFileCollector collector;
    collector.Collect(dir.Path(), "*.h");
    ASSERT_EQ(collector.m_arrFiles.size(), 2u);
    std::string expected;
    // Either file may come first, but the two rows of a.h must stay together and in line order.
    for (const std::string& path : collector.m_arrFiles) {
        std::string name = path.substr(dir.Path().size());
        expected += name == "/a.h" ? "~/a.h|1|foo 1\\n\n~/a.h|2|foo 2\\n\n" : "~/b.h|1|foo 3\\n\n";
    }
    EXPECT_EQ(Search(dir, Request("foo", dir.Path(), "*.h")), expected);
}

TEST(SearchRun, PathBytesAreKeptExactly)
{
    TempDir dir;
    // The lone \xE9 is not valid UTF-8, and the percent signs would be changed if the path were
    // ever used as a format string.
    dir.WriteFile("caf\xE9 %s %d.txt", "foo\n");
    // The folder's trailing slash must not be doubled: a second one would show as "~//".
    EXPECT_EQ(Search(dir, Request("foo", dir.Path() + "/")), "~/caf\xE9 %s %d.txt|1|foo\\n\n");
}

// A file name may hold the separator byte; the sink is told where the path ends,
// whichever way the file is read (a find text holding a line feed is matched
// piece by piece, any other in large blocks).
struct FirstFieldCase {
    const char* name;      // file name, also printed in a failure
    const char* findText;
};

class FirstFieldLengths : public ::testing::TestWithParam<FirstFieldCase> {};

TEST_P(FirstFieldLengths, MatchRowsGiveThePathsLength)
{
    TempDir dir;
    // The third line itself holds a separator, a number and a separator, so the row alone does not
    // show where its path ends.
    const std::string path = dir.WriteFile(GetParam().name, "x\nneedle\na\x01" "12\x01" "needle\n");
    RecordingSink sink;
    ASSERT_TRUE(RunSearch(Request(GetParam().findText, dir.Path()), sink));
    ASSERT_EQ(sink.rows, (std::vector<std::string>{path + "\x01" "2\x01" "needle\n",
                                                   path + "\x01" "3\x01" "a\x01" "12\x01" "needle\n"}));
    EXPECT_EQ(sink.firstFieldLengths, (std::vector<std::size_t>{path.size(), path.size()}));
}

// A failure row has no separate path field, so its length covers the message and the path: 20
// bytes more than the path alone.
TEST_P(FirstFieldLengths, OpenFailureRowsGiveTheWholeLength)
{
    TempDir dir;
    const std::string path = dir / GetParam().name;
    ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
    RecordingSink sink;
    ASSERT_TRUE(RunSearch(Request(GetParam().findText, dir.Path()), sink));
    // Must stop the test on a mismatch, since the next line reads the first row.
    ASSERT_EQ(sink.rows, std::vector<std::string>{"Could not open file " + path});
    EXPECT_EQ(sink.firstFieldLengths, std::vector<std::size_t>{sink.rows[0].size()});
}

// Each name comes with and without a line feed in the find text, to take both ways of reading. The
// capital needles still match because the request ignores case by default.
INSTANTIATE_TEST_SUITE_P(Table, FirstFieldLengths, ::testing::Values(
    FirstFieldCase{"plain.txt", "needle"},
    FirstFieldCase{"plain.txt", "needle\n"},
    FirstFieldCase{"a\x01" "b.txt", "needle"},
    FirstFieldCase{"a\x01" "b.txt", "needle\n"},
    FirstFieldCase{"a\x01" "12\x01" "b.txt", "needle"},
    FirstFieldCase{"a\x01" "12\x01" "b.txt", "needle\n"},
    FirstFieldCase{"\x01" "9\x01", "NEEDLE"},
    FirstFieldCase{"\x01" "9\x01", "NEEDLE\n"}));

}  // namespace
}  // namespace pelkin
