/*
 * Checks the function that counts the pieces of a text without handing them out, at each vector
 * width the machine can run. Fixed single lines pin down the borders of the 2047-byte piece, and
 * random texts are compared with the number of lines the reference reading gives. Further tests
 * count a text in blocks cut at line starts, and check the line feeds that the same call can add
 * up. The random texts have the end-of-text byte removed first, because the counter is not meant
 * to meet it.
 */
#include "search/PieceCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "tests/reference/ReferenceReading.h"
#include "tests/support/AwkwardText.h"
#include "tests/support/WidthParams.h"

namespace pelkin {
namespace {

std::int64_t Count(const std::string& text, VectorWidth width)
{
    return CountPieces(text.data(), text.data() + text.size(), width);
}

// Awkward text without the byte that ends it, which the counter never sees.
std::string TextWithoutEnd(std::mt19937& random, std::size_t lines)
{
    std::string text = test::AwkwardText(random, "", lines);
    // Removing the bytes joins what stood on either side of them, so the text goes on where a
    // reader would have stopped.
    text.erase(std::remove(text.begin(), text.end(), END_OF_TEXT), text.end());
    return text;
}

struct LineCase {
    std::size_t length;  // bytes before the line end
    const char* ending;
    std::int64_t pieces;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.length << " bytes + " << std::strlen(c.ending) << "-byte ending";
}

class PiecesOfOneLine : public ::testing::TestWithParam<std::tuple<LineCase, VectorWidth>> {};

TEST_P(PiecesOfOneLine, CountsTheTranslatedLength)
{
    const auto& [c, width] = GetParam();
    const std::string text = std::string(c.length, 'x') + c.ending;
    // The line end counts toward the 2047 bytes, and CR LF counts as one byte. So 2046 bytes and
    // "\r\n" fill one piece, while with "\r\r\n" the first CR stays, making 2048 bytes and two
    // pieces. For 300,000 bytes and a line feed, 300,001 / 2047 rounds up to 147.
    EXPECT_EQ(Count(text, width), c.pieces);
    // A short line in front moves the tested line by two bytes and must add exactly one piece.
    EXPECT_EQ(Count("a\n" + text, width), c.pieces + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PiecesOfOneLine,
                         ::testing::Combine(::testing::Values(LineCase{0, "\n", 1}, LineCase{2046, "\n", 1},
                                                              LineCase{2047, "\n", 2}, LineCase{2046, "\r\n", 1},
                                                              LineCase{2047, "\r\n", 2}, LineCase{2046, "\r\r\n", 2},
                                                              LineCase{4093, "\n", 2}, LineCase{4094, "\n", 3},
                                                              LineCase{4093, "\r\n", 2}, LineCase{2047, "", 1},
                                                              LineCase{2048, "", 2}, LineCase{1, "\r", 1},
                                                              LineCase{300000, "\n", 147}, LineCase{1960, "\n", 1}),
                                            test::EveryRunnableWidth()),
                         test::CaseAndWidthName<LineCase>);

class PieceCounter : public ::testing::TestWithParam<VectorWidth> {};

TEST_P(PieceCounter, AgreesWithTheReferenceReading)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const std::string text = TextWithoutEnd(random, 1 + random() % 40);
        ASSERT_EQ(Count(text, GetParam()), static_cast<std::int64_t>(reference::ReferenceLines(text).size()))
            << "round " << round;
    }
}

TEST_P(PieceCounter, CountsFromAnyLineStart)
{
    std::mt19937 random(5);
    const std::string text = TextWithoutEnd(random, 400) + "\n";
    std::int64_t total = 0;
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // About one line feed in seven ends a block. Cuts are made only there, because a cut
        // inside a line would start a new piece and change the total.
        if (text[at] == '\n' && random() % 7 == 0) {
            total += CountPieces(text.data() + from, text.data() + at + 1, GetParam());
            from = at + 1;
        }
    }
    // When the last line feed was itself a cut, this range is empty and must add nothing.
    total += CountPieces(text.data() + from, text.data() + text.size(), GetParam());
    EXPECT_EQ(total, Count(text, GetParam()));
}

// The line feeds it adds up beside the pieces are all those of the text, over-long
// lines and blocks without one included.
TEST_P(PieceCounter, AddsUpTheLineFeeds)
{
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        std::string text = TextWithoutEnd(random, 1 + random() % 40);
        // Every third round puts in a run of 1024 to 6023 bytes without a line feed, long enough
        // in many rounds to spread one line over several pieces.
        if (round % 3 == 0)
            text.insert(random() % (text.size() + 1), std::string(1024 + random() % 5000, 'z'));
        // Starting at 7 and not at 0 shows that the call adds to the caller's count and does not
        // overwrite it.
        std::int64_t lineFeeds = 7;
        const std::int64_t pieces = CountPieces(text.data(), text.data() + text.size(), GetParam(), lineFeeds);
        ASSERT_EQ(pieces, Count(text, GetParam())) << "round " << round;
        ASSERT_EQ(lineFeeds, 7 + std::count(text.begin(), text.end(), '\n')) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, PieceCounter, test::EveryRunnableWidth(), test::WidthName);

}  // namespace
}  // namespace pelkin
