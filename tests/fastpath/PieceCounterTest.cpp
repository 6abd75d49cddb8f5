#include "search/PieceCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "tests/speed/PieceModel.h"

namespace pelkin {
namespace {

std::int64_t Count(const std::string& text)
{
    return CountPieces(text.data(), text.data() + text.size(), WidestVectorWidth());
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

class PiecesOfOneLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PiecesOfOneLine, CountsTheTranslatedLength)
{
    const LineCase& c = GetParam();
    const std::string text = std::string(c.length, 'x') + c.ending;
    EXPECT_EQ(Count(text), c.pieces);
    EXPECT_EQ(Count("a\n" + text), c.pieces + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PiecesOfOneLine,
                         ::testing::Values(LineCase{0, "\n", 1}, LineCase{2046, "\n", 1},
                                           LineCase{2047, "\n", 2}, LineCase{2046, "\r\n", 1},
                                           LineCase{2047, "\r\n", 2}, LineCase{2046, "\r\r\n", 2},
                                           LineCase{4093, "\n", 2}, LineCase{4094, "\n", 3},
                                           LineCase{4093, "\r\n", 2}, LineCase{2047, "", 1},
                                           LineCase{2048, "", 2}, LineCase{1, "\r", 1},
                                           LineCase{300000, "\n", 147}, LineCase{1960, "\n", 1}));

TEST(PieceCounter, AgreesWithThePlainReaderModel)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string text = test::AwkwardText(random, "", 1 + random() % 40);
        text.erase(std::remove(text.begin(), text.end(), '\x1A'), text.end());
        ASSERT_EQ(Count(text), static_cast<std::int64_t>(test::ModelPieces(text).size())) << "round " << round;
    }
}

TEST(PieceCounter, CountsFromAnyLineStart)
{
    std::mt19937 random(5);
    const std::string text = test::AwkwardText(random, "", 400) + "\n";
    const std::string clean = [&] {
        std::string t = text;
        t.erase(std::remove(t.begin(), t.end(), '\x1A'), t.end());
        return t;
    }();
    std::int64_t total = 0;
    std::size_t from = 0;
    for (std::size_t at = 0; at < clean.size(); ++at) {
        if (clean[at] == '\n' && random() % 7 == 0) {
            total += CountPieces(clean.data() + from, clean.data() + at + 1, WidestVectorWidth());
            from = at + 1;
        }
    }
    total += CountPieces(clean.data() + from, clean.data() + clean.size(), WidestVectorWidth());
    EXPECT_EQ(total, Count(clean));
}

}  // namespace
}  // namespace pelkin
