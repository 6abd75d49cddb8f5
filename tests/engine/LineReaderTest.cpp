/*
 * Exercises CLineReader against real files, since line-end translation, cutting and numbering
 * depend on how bytes arrive from the system. Content goes into a temporary file through
 * OpenedReader, and Pieces drains the reader into strings such as "2:b" that carry both the number
 * and the visible text. Expected strings are written by hand for small cases and come from the
 * reference reading through ExpectedPieces for block boundaries and generated content. The
 * remaining tests call ReadLine directly, where the return value, the untouched buffer or the
 * state after Open matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "search/LineReader.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::TempDir;

// Every piece of a file as "number:text" (text up to its first NUL, readable form).
std::vector<std::string> Pieces(CLineReader& reader, int size = LINE_BUFFER_SIZE)
{
    std::vector<std::string> out;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    // Numbers must run 1, 2, 3 without gaps, so the reader has to be freshly opened when it gets
    // here. ReadLine's 0 ends the loop.
    int expectedNumber = 1;
    while (int n = reader.ReadLine(buffer.data(), size)) {
        EXPECT_EQ(n, expectedNumber++);
        EXPECT_EQ(n, reader.m_nLineCount);
        out.push_back(std::to_string(n) + ":" + test::Readable(buffer.data()));
    }
    return out;
}

// A reader opened on a file of its own that holds `content`.
struct OpenedReader {
    explicit OpenedReader(const std::string& content) : path(dir.WriteFile("f", content))
    {
        // An ASSERT cannot be used in a constructor because it returns from the function, so a
        // failed Open is recorded and the test goes on.
        EXPECT_TRUE(reader.Open(path.c_str()));
    }

    // Declaration order matters: path is initialized by a call on dir, so dir must come first.
    // Destruction runs in reverse, so the reader goes before the folder that holds its file.
    TempDir dir;
    std::string path;
    CLineReader reader;
};

std::vector<std::string> PiecesOf(const std::string& content, int size = LINE_BUFFER_SIZE)
{
    OpenedReader opened(content);
    return Pieces(opened.reader, size);
}

// What the rules give for a content: translated, cut, each piece up to its first NUL.
std::vector<std::string> ExpectedPieces(const std::string& content, int size = LINE_BUFFER_SIZE)
{
    std::vector<std::string> out;
    // One byte of the buffer is kept for the terminating NUL, so a size of 4 cuts pieces of at
    // most 3 bytes.
    const auto lines = reference::ReferenceLines(content, static_cast<std::size_t>(size - 1));
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.push_back(std::to_string(i + 1) + ":" + test::Readable(lines[i]));
    return out;
}

struct ReaderCase {
    const char* name;
    std::string content;
    std::vector<std::string> pieces;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failure messages.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderCases, DeliversTranslatedNumberedPieces)
{
    EXPECT_EQ(PiecesOf(GetParam().content), GetParam().pieces);
}

// Expected texts are in readable form, so "\\n" stands for one line feed byte. Literals such as
// "\x1A" "c" are split because a hex escape would otherwise take in the following hex digit. The
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Table, LineReaderCases, ::testing::Values(
    ReaderCase{"Empty", "", {}},
    ReaderCase{"LastLineWithoutLineFeed", "a\nb", {"1:a\\n", "2:b"}},
    ReaderCase{"CrLfBecomesLf", "a\r\nb\r\n", {"1:a\\n", "2:b\\n"}},
    ReaderCase{"LoneCrStays", "a\rb\n\r", {"1:a\\x0Db\\n", "2:\\x0D"}},
    ReaderCase{"CrCrLf", "a\r\r\n", {"1:a\\x0D\\n"}},
    ReaderCase{"SubEndsTheFile", "a\nb\x1A" "c\nd\n", {"1:a\\n", "2:b"}},
    ReaderCase{"SubFirst", "\x1A" "abc", {}},
    ReaderCase{"CrBeforeSubStays", "a\r\x1A\n", {"1:a\\x0D"}},
    ReaderCase{"NulEndsWhatIsSeenNotThePiece", std::string("a\0b\nc\n", 6), {"1:a", "2:c\\n"}},
    ReaderCase{"OnlyLineFeeds", "\n\n", {"1:\\n", "2:\\n"}},
    ReaderCase{"ControlBytesKept", "\x01\x02\t\n", {"1:|\\x02\\x09\\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, LineOf2047BytesAndItsLineFeedGiveTwoPieces)
{
    // These bytes fill the default buffer up to its terminator, so the line feed is left over and
    // takes a number of its own, which moves "next" to 3.
    const std::string line(2047, 'x');
    const std::vector<std::string> pieces = PiecesOf(line + "\nnext\n");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "1:" + line);
    EXPECT_EQ(pieces[1], "2:\\n");
    EXPECT_EQ(pieces[2], "3:next\\n");
}

TEST(LineReader, LineOf2047BytesCountingItsLineFeedIsOnePiece)
{
    const std::string line(2046, 'x');
    EXPECT_EQ(PiecesOf(line + "\n"), std::vector<std::string>{"1:" + line + "\\n"});
    // The limit counts bytes after translation: a CR LF end costs one byte.
    EXPECT_EQ(PiecesOf(line + "\r\n"), std::vector<std::string>{"1:" + line + "\\n"});
}

TEST(LineReader, SmallBufferCutsPiecesOfSizeMinusOne)
{
    EXPECT_EQ(PiecesOf("abcdefg\r\nhi\n", 4), (std::vector<std::string>{"1:abc", "2:def", "3:g\\n", "4:hi\\n"}));
    // The three letters already fill the piece, so the translated line feed stands alone; with two
    // letters, as below, it still fits.
    EXPECT_EQ(PiecesOf("abc\r\n", 4), (std::vector<std::string>{"1:abc", "2:\\n"}));
    EXPECT_EQ(PiecesOf("ab\r\n", 4), (std::vector<std::string>{"1:ab\\n"}));
    EXPECT_EQ(PiecesOf("abc", 2), (std::vector<std::string>{"1:a", "2:b", "3:c"}));
}

TEST(LineReader, CrLfSplitAcrossReadsIsStillOneLineEnd)
{
    // Place CR LF, lone CRs and 0x1A at every offset around the reader's block boundaries.
    for (std::size_t boundary : {std::size_t{65536}, std::size_t{131072}}) {
        // At boundary - 1 the CR is the last byte before the boundary and the LF the first after
        // it; the other offsets put the tail wholly before, across or after it.
        for (std::size_t at = boundary - 3; at <= boundary + 2; ++at) {
            for (const char* tail : {"\r\nafter\n", "\rafter\n", "\r\x1A" "after", "\r"}) {
                std::string content(at, 'a');
                // Regular line feeds keep lines far below the piece limit, so only the tail is
                // under test.
                for (std::size_t i = 100; i < at; i += 100)
                    content[i] = '\n';
                content += tail;
                EXPECT_EQ(PiecesOf(content), ExpectedPieces(content)) << "at " << at << " tail " << test::Readable(tail);
            }
        }
    }
}

TEST(LineReader, GeneratedContentMatchesTheRulesForManyBufferSizes)
{
    // The fixed seed repeats the same contents on each run, so a failure can be reproduced.
    std::mt19937 random(11);
    const char alphabet[] = {'a', 'b', ' ', '\n', '\r', '\0', '\x1A', '\xC3', '\xA9'};
    for (int round = 0; round < 200; ++round) {
        std::string content;
        const std::size_t length = random() % 300;
        for (std::size_t i = 0; i < length; ++i) {
            // Nine of the forty picks give a special byte and the rest an 'x', so special bytes
            // are frequent but still separated by plain text.
            const std::size_t pick = random() % 40;
            content += pick < sizeof alphabet ? alphabet[pick] : 'x';
        }
        // Sizes run from 2, the smallest that holds a byte and its terminator, to 21.
        const int size = 2 + static_cast<int>(random() % 20);
        EXPECT_EQ(PiecesOf(content, size), ExpectedPieces(content, size)) << test::Readable(content) << " size " << size;
    }
}

TEST(LineReader, EndOfFileReturnsZeroAndLeavesTheBufferAlone)
{
    OpenedReader opened("one\n");
    CLineReader& reader = opened.reader;
    char buffer[LINE_BUFFER_SIZE];
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), 1);
    // The marker would show even a lone terminating NUL written at the end of the file.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), 0);
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(reader.m_nLineCount, 1);
}

TEST(LineReader, OpenRestartsTheCountAndFailsOnWhatIsNoRegularFile)
{
    OpenedReader opened("a\nb\n");
    CLineReader& reader = opened.reader;
    EXPECT_EQ(Pieces(reader).size(), 2u);
    ASSERT_TRUE(reader.Open(opened.path.c_str()));
    EXPECT_EQ(reader.m_nLineCount, 0);
    EXPECT_EQ(Pieces(reader), (std::vector<std::string>{"1:a\\n", "2:b\\n"}));

    EXPECT_FALSE(reader.Open((opened.dir / "missing").c_str()));
    EXPECT_FALSE(reader.Open(opened.dir.Path().c_str()));
    EXPECT_FALSE(reader.Open("/dev/null"));
    ASSERT_EQ(mkfifo((opened.dir / "pipe").c_str(), 0644), 0);
    EXPECT_FALSE(reader.Open((opened.dir / "pipe").c_str()));  // without blocking, though nobody writes to it
    char buffer[8] = "keep";
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "keep");
}

TEST(LineReader, TinyBufferSizesDeliverNothing)
{
    OpenedReader opened("abc\n");
    CLineReader& reader = opened.reader;
    char buffer[4] = "xyz";
    // A size of 1 has room only for the terminator. The 0 returned here does not mean the end of
    // the file: nothing is consumed, and the later call with size 4 still gets "abc" as piece 1.
    EXPECT_EQ(reader.ReadLine(buffer, 1), 0);
    EXPECT_EQ(reader.ReadLine(buffer, 0), 0);
    EXPECT_EQ(reader.ReadLine(buffer, -5), 0);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(reader.ReadLine(buffer, 4), 1);
    EXPECT_STREQ(buffer, "abc");
}

TEST(LineReader, CountStopsAtTheLargest32BitNumberInsteadOfOverflowing)
{
    OpenedReader opened("a\nb\nc\n");
    CLineReader& reader = opened.reader;
    // Starting one below the maximum, the first read reaches it and the next two stay there, while
    // PieceNumber still counts all 3 pieces. The result stays nonzero, so a loop that stops on 0
    // does not end early.
    reader.m_nLineCount = std::numeric_limits<std::int32_t>::max() - 1;
    char buffer[LINE_BUFFER_SIZE];
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reader.PieceNumber(), 3);
    EXPECT_EQ(reader.ReadLine(buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace pelkin
