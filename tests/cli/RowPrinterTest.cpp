#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <unistd.h>

#include <string>
#include <string_view>

#include "cli/OutputBuffer.h"
#include "cli/RowPrinter.h"

namespace pelkin {
namespace {

// Everything written to a pipe by `print`, read back after the buffer has gone.
template <typename Print>
std::string Printed(bool rawRows, std::size_t capacity, Print print)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    {
        OutputBuffer out(fds[1], capacity);
        RowPrinter printer(out, rawRows);
        print(printer);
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

struct PrintCase {
    const char* row;
    const char* readable;
};

class RowPrinterCases : public ::testing::TestWithParam<PrintCase> {};

TEST_P(RowPrinterCases, SplitsAMatchRowAtItsFirstTwoSeparators)
{
    const std::string out = Printed(false, 16, [](RowPrinter& p) { p.AddRow(GetParam().row); });
    EXPECT_EQ(out, GetParam().readable);
}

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
    const std::string raw = Printed(true, 16, [&c](RowPrinter& p) { p.AddFileRow(c.row, c.firstFieldLength); });
    EXPECT_EQ(raw, std::string(c.row) + '\0');
}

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

TEST(RowPrinter, RawRowsAreFollowedByNulAndCounted)
{
    std::size_t count = 0;
    const std::string out = Printed(true, 8, [&count](RowPrinter& p) {
        p.AddRow("/a\x01" "1\x01" "x\n");
        p.AddRow("Could not open file /b with a long name");
        count = p.RowCount();
    });
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out, std::string("/a\x01" "1\x01" "x\n") + '\0' + "Could not open file /b with a long name" + '\0');
}

TEST(OutputBuffer, ReportsAFailedWrite)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    OutputBuffer out(fds[1], 4);
    out.Append("more than four bytes");
    EXPECT_FALSE(out.Flush());
    EXPECT_EQ(out.Error(), EPIPE);
    close(fds[1]);
}

}  // namespace
}  // namespace pelkin
