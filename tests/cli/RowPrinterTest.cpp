#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include <string>
#include <string_view>

#include "cli/ErrorReport.h"
#include "cli/MatchMarker.h"
#include "cli/OutputBuffer.h"
#include "cli/RowPrinter.h"
#include "search/LineMatcher.h"

namespace pelkin {
namespace {

using namespace std::string_literals;

// Everything written to a pipe by `print`, read back after the buffer has gone; the
// printer's messages go to the same pipe, so their place among the rows shows.
template <typename Print>
std::string Printed(FindOptions::Form form, std::size_t capacity, Print print, MatchMarker* marker = nullptr,
                    const RowPrinter::Style& style = {})
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    {
        OutputBuffer out(fds[1], capacity);
        ErrorReport errors(out, fds[1]);
        RowPrinter printer(out, errors, form, marker, style);
        print(printer);
        printer.Finish();
    }
    close(fds[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    close(fds[0]);
    return text;
}

// Shorthand for the two forms that print every row, without colour: true picks Rows, false picks
// Lines.
template <typename Print>
std::string Printed(bool rawRows, std::size_t capacity, Print print)
{
    return Printed(rawRows ? FindOptions::Form::Rows : FindOptions::Form::Lines, capacity, print);
}

// A row as AddRow gets it, and the text expected for it in the Lines form.
struct PrintCase {
    const char* row;
    const char* readable;
};

class RowPrinterCases : public ::testing::TestWithParam<PrintCase> {};

// With a block of 16 bytes some rows fit and others do not: "/a:1:text\n" takes 10 bytes, "Could
// not open file /b\n" takes 23.
TEST_P(RowPrinterCases, SplitsAMatchRowAtItsFirstTwoSeparators)
{
    const std::string out = Printed(false, 16, [](RowPrinter& p) { p.AddRow(GetParam().row); });
    EXPECT_EQ(out, GetParam().readable);
}

// The literals are split after \x01 because a hex escape swallows the hex digits that follow it.
// AddRow gets no path length and has to find the number itself: in the entry with "1x" that field
// is not digits alone, so the path runs on through it and 2 is the number. An empty field is no
// number either, which leaves 12 as the number in the entry with two separators in succession. A
// row without a line feed gets one.
INSTANTIATE_TEST_SUITE_P(Table, RowPrinterCases, ::testing::Values(
    PrintCase{"/a\x01" "1\x01" "text\n", "/a:1:text\n"},
    PrintCase{"/a\x01" "2\x01" "no line feed", "/a:2:no line feed\n"},
    PrintCase{"/a\x01" "3\x01", "/a:3:\n"},
    PrintCase{"/a\x01" "4\x01" "x\x01y\n", "/a:4:x\x01y\n"},     // a separator inside the line stays
    PrintCase{"/a\x01" "5\x01" "cr\r", "/a:5:cr\r\n"},
    PrintCase{"Could not open file /b", "Could not open file /b\n"},
    PrintCase{"odd\x01row", "odd\x01row\n"},                    // fewer than two separators: as it is
    // A separator inside the path: the number is the first field of digits alone.
    PrintCase{"/a\x01" "b.h\x01" "7\x01" "foo\n", "/a\x01" "b.h:7:foo\n"},
    PrintCase{"/a\x01\x01" "b\x01" "12\x01" "x\x01" "3\x01" "y", "/a\x01\x01" "b:12:x\x01" "3\x01" "y\n"},
    PrintCase{"/a\x01" "1x\x01" "2\x01" "foo\n", "/a\x01" "1x:2:foo\n"},
    PrintCase{"Could not open file /q\x01r\x01s", "Could not open file /q\x01r\x01s\n"}));

// Here the caller says how many bytes the path takes, separators inside it included: "/a\x01"
// "b.h" is 6. For a message, which has no fields, it is the length of the whole row.
struct FileRowCase {
    std::string_view row;
    std::size_t firstFieldLength;
    const char* readable;
};

class RowPrinterFileRows : public ::testing::TestWithParam<FileRowCase> {};

TEST_P(RowPrinterFileRows, SplitsAtTheGivenPathEndAndTheSeparatorAfterIt)
{
    const FileRowCase& c = GetParam();
    const std::string out = Printed(false, 16, [&c](RowPrinter& p) { p.AddFileRow(c.row, c.firstFieldLength); });
    EXPECT_EQ(out, c.readable);
    // The Rows form ignores the split: the row comes out unchanged with a NUL after it, even when
    // the given length is wrong.
    const std::string raw = Printed(true, 16, [&c](RowPrinter& p) { p.AddFileRow(c.row, c.firstFieldLength); });
    EXPECT_EQ(raw, std::string(c.row) + '\0');
}

// In the third entry the length 7 covers "/a", "12" and "b" with the separators between them, so 3
// is the number, where a search for the first field of digits would stop at 12. The last length,
// 99, lies far past the end of a 10 byte row and must not be used as an index.
INSTANTIATE_TEST_SUITE_P(Table, RowPrinterFileRows, ::testing::Values(
    FileRowCase{"/a\x01" "1\x01" "text\n", 2, "/a:1:text\n"},
    FileRowCase{"/a\x01" "b.h\x01" "7\x01" "foo\n", 6, "/a\x01" "b.h:7:foo\n"},
    // Digits between separators inside the path do not end it.
    FileRowCase{"/a\x01" "12\x01" "b\x01" "3\x01" "x\x01" "4\x01" "y", 7, "/a\x01" "12\x01" "b:3:x\x01" "4\x01" "y\n"},
    FileRowCase{"/a\x01\x01" "5\x01", 3, "/a\x01:5:\n"},
    FileRowCase{"Could not open file /q\x01" "1\x01" "r", 26, "Could not open file /q\x01" "1\x01" "r\n"},
    // A length that does not end at a separator: read as a row whose path's end is not known.
    FileRowCase{"/a\x01" "1\x01" "text\n", 1, "/a:1:text\n"},
    FileRowCase{"/a\x01" "1\x01" "text\n", 99, "/a:1:text\n"}));

// The first row is 7 bytes and its NUL the eighth, so it fills the block of 8 exactly; the next
// row is longer than a block.
TEST(RowPrinter, RawRowsAreFollowedByNulAndMatchRowsCounted)
{
    std::size_t count = 0;
    const std::string out = Printed(true, 8, [&count](RowPrinter& p) {
        p.AddRow("/a\x01" "1\x01" "x\n");
        p.AddRow("Could not open file /b with a long name");
        p.AddOpenFailedRow("Could not open file /c", "/c", ENOENT);
        // Taken inside the callback because the printer no longer exists once Printed returns.
        count = p.MatchCount();
    });
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out, std::string("/a\x01" "1\x01" "x\n") + '\0' + "Could not open file /b with a long name" + '\0' +
                       "Could not open file /c" + '\0');
}

// Every form on one stream of rows: match rows of three files, an open failure and
// the output passed over between them. Messages stand in their place.
struct FormCase {
    const char* name;
    FindOptions::Form form;
    std::string printed;
};

// gtest finds this by argument-dependent lookup and shows the form's name instead of the bytes of
// the struct.
void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowPrinterForms : public ::testing::TestWithParam<FormCase> {};

// The rows a parallel search hands a printer that is its row layout: the rows it
// lays out come in runs (AddLaidOut), the others in their place as they are.
class LaidOutRuns {
public:
    // The printer is held by reference and has to outlive this object, whose destructor still
    // calls it.
    explicit LaidOutRuns(RowPrinter& printer) : m_printer(printer) {}
    // Hands over the last run, which no later row would push out.
    ~LaidOutRuns() { EndRun(); }
    void AddFileRow(std::string_view row, std::size_t firstFieldLength)
    {
        // On true the row's bytes have been appended to m_run and only need counting; on false
        // m_run holds just the earlier rows.
        if (m_printer.LayOut(row, firstFieldLength, false, m_run)) {
            ++m_nRows;
            return;
        }
        // The pending run has to go first, or this row would overtake rows that came before it.
        EndRun();
        m_printer.AddFileRow(row, firstFieldLength);
    }
    void AddOpenFailedRow(std::string_view row, std::string_view path, int error)
    {
        EndRun();
        m_printer.AddOpenFailedRow(row, path, error);
    }
    void SkipSinkFile(std::string_view path)
    {
        EndRun();
        m_printer.SkipSinkFile(path);
    }
    void EndRun()
    {
        // In forms that lay nothing out the count stays 0, so the printer gets no empty runs.
        if (m_nRows > 0)
            m_printer.AddLaidOut(m_run, m_nRows);
        m_run.clear();
        m_nRows = 0;
    }

private:
    RowPrinter& m_printer;
    std::string m_run;
    // Passed along with the bytes, so that the printer can add the run to its match count without
    // splitting it into rows again.
    std::size_t m_nRows = 0;
};

// The rows of the forms' table, to `sink` (a printer, or a printer through laid-out runs).
template <typename Sink>
void FormRows(Sink& sink)
{
    // Four match rows in three files, the two of /a in succession, so Counts gives 2, 1 and 1. The
    // path "/c:" itself ends in the character that Lines puts between fields, hence "/c::2:z".
    sink.AddFileRow("/a\x01" "1\x01" "x\n", 2);
    sink.AddFileRow("/a\x01" "4\x01" "y", 2);
    sink.AddOpenFailedRow("Could not open file /b", "/b", EACCES);
    sink.AddFileRow("/c:\x01" "2\x01" "z\n", 3);
    sink.SkipSinkFile("/out");
    // Error 0 stands for a file refused without a system error, and is printed as "not a regular
    // file"; EACCES above gives the system's own text.
    sink.AddOpenFailedRow("Could not open file /fifo", "/fifo", 0);
    sink.AddFileRow("/d\x01" "9\x01" "w\n", 2);
}

TEST_P(RowPrinterForms, PrintsEachFormWithItsMessagesInPlace)
{
    std::size_t matches = 0;
    const std::string out = Printed(GetParam().form, 16, [&matches](RowPrinter& p) {
        FormRows(p);
        matches = p.MatchCount();
    });
    EXPECT_EQ(out, GetParam().printed);
    // The count is of match rows and not of printed lines: it is 4 in Files too, which prints
    // three paths.
    EXPECT_EQ(matches, 4u);
}

TEST_P(RowPrinterForms, PrintsTheSameBytesWhenWorkersLayTheRowsOut)
{
    std::size_t matches = 0;
    const std::string out = Printed(GetParam().form, 16, [&matches](RowPrinter& p) {
        {
            // In Lines and Rows the row of /d is still waiting in the run when FormRows returns.
            // The inner scope ends the run before the count is read; without it the count would be
            // 3.
            LaidOutRuns runs(p);
            FormRows(runs);
        }
        matches = p.MatchCount();
    });
    EXPECT_EQ(out, GetParam().printed);
    EXPECT_EQ(matches, 4u);
}

// In Counts the line "/a:2" comes before the message about /b, so a file's total is printed before
// a message that follows its rows. In Rows the open failures stay rows with a NUL, while the
// message about /out is a plain line. The s suffix takes the literal's full length and so keeps
// the NULs.
INSTANTIATE_TEST_SUITE_P(Table, RowPrinterForms, ::testing::Values(
    FormCase{"Lines", FindOptions::Form::Lines,
             "/a:1:x\n/a:4:y\npelkin-find: /b: could not open (Permission denied)\n/c::2:z\n"
             "pelkin-find: /out: input file is also the output\n"
             "pelkin-find: /fifo: could not open (not a regular file)\n/d:9:w\n"},
    FormCase{"Counts", FindOptions::Form::Counts,
             "/a:2\npelkin-find: /b: could not open (Permission denied)\n/c::1\n"
             "pelkin-find: /out: input file is also the output\n"
             "pelkin-find: /fifo: could not open (not a regular file)\n/d:1\n"},
    FormCase{"Files", FindOptions::Form::Files,
             "/a\npelkin-find: /b: could not open (Permission denied)\n/c:\n"
             "pelkin-find: /out: input file is also the output\n"
             "pelkin-find: /fifo: could not open (not a regular file)\n/d\n"},
    FormCase{"Rows", FindOptions::Form::Rows,
             "/a\x01" "1\x01" "x\n" "\0" "/a\x01" "4\x01" "y" "\0" "Could not open file /b" "\0"
             "/c:\x01" "2\x01" "z\n" "\0" "pelkin-find: /out: input file is also the output\n"
             "Could not open file /fifo" "\0" "/d\x01" "9\x01" "w\n" "\0"s}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The rows of the other kinds and the style's choices, on one stream of rows: two
// groups of context in one file, a third in the next, a file without a match and a
// folder that could not be listed between them.
struct StyleCase {
    const char* name;
    FindOptions::Form form;
    RowPrinter::Style style;
    std::string printed;
};

void PrintTo(const StyleCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowPrinterStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RowPrinterStyles, PrintsContextBreaksAndNotices)
{
    const std::string out = Printed(GetParam().form, 16, [](RowPrinter& p) {
        p.AddContextRow("/a\x01" "1\x01" "before\n", 2);
        p.AddFileRow("/a\x01" "2\x01" "foo\n", 2);
        p.AddContextBreak();
        p.AddFileRow("/a\x01" "7\x01" "foo", 2);
        p.AddContextRow("/a\x01" "7\x01" "same line\n", 2);
        p.AddUnmatchedFile("/b");
        p.AddUnlistedFolder("/locked", EACCES);
        p.AddFileRow("/c\x01" "3\x01" "foo\n", 2);
    }, nullptr, GetParam().style);
    EXPECT_EQ(out, GetParam().printed);
}

const std::string kLocked = "pelkin-find: /locked: could not list (Permission denied)\n";

INSTANTIATE_TEST_SUITE_P(Table, RowPrinterStyles, ::testing::Values(
    StyleCase{"Context", FindOptions::Form::Lines, {.context = true},
              "/a-1-before\n/a:2:foo\n--\n/a:7:foo\n/a-7-same line\n" + kLocked + "--\n/c:3:foo\n"},
    StyleCase{"NullContext", FindOptions::Form::Lines, {.nullAfterPath = true, .context = true},
              "/a\0" "1-before\n/a\0" "2:foo\n--\n/a\0" "7:foo\n/a\0" "7-same line\n"s + kLocked + "--\n/c\0" "3:foo\n"s},
    StyleCase{"Bare", FindOptions::Form::Lines, {.withPath = false, .lineNumbers = false, .context = true},
              "before\nfoo\n--\nfoo\nsame line\n" + kLocked + "--\nfoo\n"},
    // Context rows print as they come; only the breaks need the style's context.
    StyleCase{"Silent", FindOptions::Form::Lines, {.withPath = false, .messages = false},
              "1-before\n2:foo\n7:foo\n7-same line\n3:foo\n"},
    StyleCase{"FilesWithout", FindOptions::Form::FilesWithout, {.nullAfterPath = true}, "/b\0"s + kLocked},
    StyleCase{"CountsWithoutPath", FindOptions::Form::Counts, {.withPath = false}, "2\n" + kLocked + "1\n"},
    StyleCase{"FilesNull", FindOptions::Form::Files, {.nullAfterPath = true}, "/a\0"s + kLocked + "/c\0"s}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// Quiet: nothing printed, and the first match row sets the stop.
TEST(RowPrinter, QuietPrintsNothingAndStopsAtTheFirstMatch)
{
    std::atomic<bool> stop{false};
    bool stoppedBefore = true;
    std::size_t matches = 0;
    const std::string out = Printed(FindOptions::Form::Lines, 16, [&](RowPrinter& p) {
        p.AddContextRow("/a\x01" "1\x01" "x\n", 2);
        stoppedBefore = stop;
        p.AddFileRow("/a\x01" "2\x01" "foo\n", 2);
        matches = p.MatchCount();
    }, nullptr, {.quietStop = &stop});
    EXPECT_EQ(out, "");
    EXPECT_FALSE(stoppedBefore);
    EXPECT_TRUE(stop);
    EXPECT_EQ(matches, 1u);
}

// Between writes out only on a clock, the first rows at once; Idle always.
TEST(RowPrinter, BetweenWritesHeldRowsOutOnAClockOnly)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const auto available = [&] {
        char chunk[256];
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        return got > 0 ? std::string(chunk, static_cast<std::size_t>(got)) : std::string();
    };
    {
        OutputBuffer out(fds[1]);
        ErrorReport errors(out, fds[1]);
        RowPrinter printer(out, errors, FindOptions::Form::Lines);
        printer.AddFileRow("/a\x01" "1\x01" "x\n", 2);
        printer.Between();
        EXPECT_EQ(available(), "") << "not clocked: rows wait for the block";
        printer.SetClocked(true);
        printer.Between();
        EXPECT_EQ(available(), "/a:1:x\n");
        printer.AddFileRow("/a\x01" "2\x01" "y\n", 2);
        printer.Idle();
        EXPECT_EQ(available(), "/a:2:y\n");
    }
    close(fds[0]);
    close(fds[1]);
}

// The search ignores case, so both "Foo" and "foo" are coloured. Each coloured piece is opened by
// a reset and its colour and closed by a reset, which leaves the colons and the line feed plain.
// Counts colours the path but not the total, and Rows stays free of colour even with a marker.
TEST(RowPrinter, ColoursPathNumberAndMatchesAsRipgrepDoes)
{
    MatchMarker marker("foo", false, false);
    const auto print = [](RowPrinter& p) {
        p.AddFileRow("/a\x01" "3\x01" "x Foo foo\n", 2);
        p.AddFileRow("/a\x01" "5\x01" "foo", 2);
    };
    EXPECT_EQ(Printed(FindOptions::Form::Lines, 16, print, &marker),
              "\x1b[0m\x1b[35m/a\x1b[0m:\x1b[0m\x1b[32m3\x1b[0m:x \x1b[0m\x1b[1m\x1b[31mFoo\x1b[0m "
              "\x1b[0m\x1b[1m\x1b[31mfoo\x1b[0m\n"
              "\x1b[0m\x1b[35m/a\x1b[0m:\x1b[0m\x1b[32m5\x1b[0m:\x1b[0m\x1b[1m\x1b[31mfoo\x1b[0m\n");
    EXPECT_EQ(Printed(FindOptions::Form::Counts, 16, print, &marker), "\x1b[0m\x1b[35m/a\x1b[0m:2\n");
    EXPECT_EQ(Printed(FindOptions::Form::Files, 16, print, &marker), "\x1b[0m\x1b[35m/a\x1b[0m\n");
    EXPECT_EQ(Printed(FindOptions::Form::Rows, 16, print, &marker),
              std::string("/a\x01" "3\x01" "x Foo foo\n") + '\0' + "/a\x01" "5\x01" "foo" + '\0');
}

TEST(RowPrinter, LaysOutOnlyWhatItPrintsWithoutStateOrColour)
{
    // Lines and Rows lay match rows out; colour, Counts and Files keep every row for
    // the caller's thread, as does a row that is no match row.
    MatchMarker marker("x", false, false);
    const struct {
        FindOptions::Form form;
        MatchMarker* marker;
        // Null where LayOut has to refuse the row.
        const char* laidOut;
    } cases[] = {{FindOptions::Form::Lines, nullptr, "/a:1:x\n"},
                 {FindOptions::Form::Rows, nullptr, "/a\x01" "1\x01" "x\n"},
                 {FindOptions::Form::Lines, &marker, nullptr},
                 {FindOptions::Form::Counts, nullptr, nullptr},
                 {FindOptions::Form::Files, nullptr, nullptr}};
    for (const auto& c : cases) {
        OutputBuffer out(-1);
        ErrorReport errors(out, -1);
        const RowPrinter printer(out, errors, c.form, c.marker);
        // Text already in the string shows that LayOut appends, and that a refused row leaves the
        // string as it was.
        std::string laid = "before";
        EXPECT_EQ(printer.LayOut("/a\x01" "1\x01" "x\n", 2, false, laid), c.laidOut != nullptr);
        EXPECT_EQ(laid, c.laidOut != nullptr ? std::string("before") + c.laidOut + (c.form == FindOptions::Form::Rows ? "\0"s : "") : "before");
        // 22 is the length of the whole message, so no separator follows; in the next row one
        // follows "odd", but there is no number after it.
        EXPECT_FALSE(printer.LayOut("Could not open file /b", 22, false, laid));
        EXPECT_FALSE(printer.LayOut("odd\x01row", 3, false, laid));
    }
}

// The marks, as [match], that a line gets; and the engine's own test must agree that
// the line matches exactly when it has a mark.
struct MarkCase {
    const char* line;
    const char* findText;
    bool matchCase;
    bool wholeWord;
    const char* marked;
};

void PrintTo(const MarkCase& c, std::ostream* out)
{
    *out << c.line << " / " << c.findText;
}

class MatchMarkerCases : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MatchMarkerCases, MarksWhatTheEngineMatches)
{
    const MarkCase& c = GetParam();
    MatchMarker marker(c.findText, c.matchCase, c.wholeWord);
    const std::string_view line = c.line;
    std::string marked;
    std::size_t done = 0;
    const std::vector<MatchMarker::Span>& spans = marker.Find(line);
    // The rebuilding relies on spans in rising order that do not overlap. A span beginning before
    // `done` would make the subtraction wrap, repeat the rest of the line and fail the comparison.
    for (const MatchMarker::Span& span : spans) {
        marked.append(line.substr(done, span.begin - done)).append("[");
        marked.append(line.substr(span.begin, span.end - span.begin)).append("]");
        done = span.end;
    }
    marked.append(line.substr(done));
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(!spans.empty(), MatchLine(line, c.findText, c.matchCase, c.wholeWord));
}

// Spans count bytes of the line as given, not of its folded copy: "\xc4\xb0x" is 3 bytes but folds
// to the 2 of "ix", and the mark still has to cover all 3. With whole words "foo.y" gets no mark,
// so a dot does not end a word, and "a b" finds nothing because a space does.
INSTANTIATE_TEST_SUITE_P(Table, MatchMarkerCases, ::testing::Values(
    MarkCase{"a Foo b FOO foo", "foo", false, false, "a [Foo] b [FOO] [foo]"},
    MarkCase{"a Foo b FOO foo", "foo", true, false, "a Foo b FOO [foo]"},
    MarkCase{"aaaa", "aa", false, false, "[aa][aa]"},                         // not overlapping
    MarkCase{"\xc3\x89" "COLE \xc3\xa9" "cole", "\xc3\xa9" "cole", false, false, "[\xc3\x89" "COLE] [\xc3\xa9" "cole]"},
    MarkCase{"\xc4\xb0x", "ix", false, false, "[\xc4\xb0x]"},                // U+0130 folds to a shorter "i"
    MarkCase{"\xc8\xba" "a", "\xe2\xb1\xa5" "a", false, false, "[\xc8\xba" "a]"},      // U+023A folds to a longer one
    MarkCase{"\xc3\xa9", "\xa9", false, false, "\xc3\xa9"},                   // never inside a character
    MarkCase{"x\xff foo", "foo", false, false, "x\xff [foo]"},
    MarkCase{"foo x  foo foo.y foobar\n", "foo", false, true, "[foo] x  [foo] foo.y foobar\n"},
    MarkCase{"x FOO\n", "foo", false, true, "x [FOO]\n"},                     // the line feed belongs to no word
    MarkCase{"x FOO", "foo", false, true, "x [FOO]"},
    MarkCase{"x FOO", "foo", true, true, "x FOO"},
    MarkCase{"a b", "a b", false, true, "a b"}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return "case" + std::to_string(info.index); });

// SIGPIPE ignored while it lives, as pelkin-find has it, and then as it was before.
class SigpipeIgnored {
public:
    SigpipeIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &m_before);
    }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &m_before, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

private:
    struct sigaction m_before {};
};

TEST(OutputBuffer, ReportsAFailedWrite)
{
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[0]);
        const SigpipeIgnored ignored;
        OutputBuffer out(fds[1], 4);
        out.Append("more than four bytes");
        EXPECT_FALSE(out.Flush());
        EXPECT_EQ(out.Error(), EPIPE);
        close(fds[1]);
    }
    // The tests after this one find SIGPIPE as it was.
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace pelkin
