/*
 * Checks the block scanner against a slow reference reading, on random texts and on a few fixed
 * ones, at each vector width the machine can run. A text is copied into the scanner's own space in
 * reads of random size, between one Begin and one End, and the scanner calls back a handler that
 * tests pieces and records what it is given. The reference splits the same text into pieces, the
 * same handler test picks the expected rows, and the two lists must be equal. A piece holds at
 * most 2047 bytes, so an over-long line takes several piece numbers but has one line number.
 */
#include "search/BlockScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/reference/ReferenceFindOutput.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/AwkwardText.h"
#include "tests/support/WidthParams.h"

namespace pelkin {
namespace {

using Rows = std::vector<std::pair<std::int64_t, std::string>>;

// Lowers only A to Z and leaves other bytes alone, so UTF-8 sequences stay intact and the length
// does not change.
std::string AsciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range check above is needed
            // because the same bit would turn '@' into '`'.
            c = static_cast<char>(c | 0x20);
        }
    }
    return lowered;
}

// Matches a line holding the needle (ASCII letters in either case when asked).
class RecordingHandler : public PieceHandler {
public:
    RecordingHandler(std::string needle, bool ignoreCase) : m_needle(std::move(needle)), m_ignoreCase(ignoreCase)
    {
        if (m_ignoreCase) {
            // The needle is lowered once here, so Matches has to lower only the line.
            m_needle = AsciiLower(m_needle);
        }
    }
    bool Matches(std::string_view line) override
    {
        // Counts each call, so a test can tell how many pieces the scanner handed over for testing
        // and how many it skipped.
        ++tested;
        return (m_ignoreCase ? AsciiLower(line) : std::string(line)).find(m_needle) != std::string::npos;
    }
    // The row keeps its own copy of the line, so it does not depend on the scanner's buffer, which
    // later reads may overwrite.
    void OnMatch(std::int64_t number, std::string_view line) override { rows.emplace_back(number, line); }

    Rows rows;
    std::size_t tested = 0;

private:
    std::string m_needle;
    bool m_ignoreCase;
};

// The rows the handler's test makes of the reference reading's lines.
Rows ReferenceRows(const std::string& text, RecordingHandler& handler)
{
    Rows rows;
    const std::vector<std::string> lines = reference::ReferenceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (handler.Matches(lines[i])) {
            // Piece numbers start at 1, so index 0 becomes number 1.
            rows.emplace_back(static_cast<std::int64_t>(i + 1), lines[i]);
        }
    }
    return rows;
}

// Feeds the text in reads of random sizes (from one byte to a full read).
void Scan(BlockScanner& scanner, const std::string& text, std::mt19937& random, bool smallReads)
{
    scanner.Begin();
    std::size_t at = 0;
    while (at < text.size()) {
        // Small reads are 1 to 5000 bytes long and put many read borders inside lines, while the
        // others go up to READ_SIZE, the most that one round may copy into Space().
        std::size_t count = smallReads ? 1 + random() % 5000 : 1 + random() % BlockScanner::READ_SIZE;
        // The final read is cut to the bytes that are left, so the copy stays within the text.
        count = std::min(count, text.size() - at);
        // The bytes have to be in place before Commit is told their count, and Space() is asked
        // again for each read.
        std::memcpy(scanner.Space(), text.data() + at, count);
        at += count;
        // Half the rounds say which read is the last, as a file of known size does.
        const bool last = at == text.size() && random() % 2 == 0;
        // False means that the scanner wants no more input, as after the byte 0x1A. End is still
        // called after the break, and for an empty text Begin and End are the only calls made.
        if (!scanner.Commit(count, last)) {
            break;
        }
    }
    scanner.End();
}

struct ScanCase {
    const char* inserted;  // what the generated text holds
    const char* needle;    // what is searched
    bool ignoreCase;
    bool watchFold;
    bool anchored;  // false: every piece is tested
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << '"' << c.needle << '"' << (c.ignoreCase ? " ignoring case" : "") << (c.anchored ? "" : ", every piece");
}

// The plan a case is scanned with.
ScanPlan PlanOf(const ScanCase& c)
{
    // The plan is filled by hand and not by MakeScanPlan, so the scanner is tested apart from the
    // choice of an anchor.
    ScanPlan plan;
    plan.anchorText = c.anchored ? c.needle : "";
    plan.ignoreAsciiCase = c.ignoreCase;
    plan.watchFoldToAscii = c.watchFold;
    return plan;
}

class BlockScannerOracle : public ::testing::TestWithParam<std::tuple<ScanCase, VectorWidth>> {};

TEST_P(BlockScannerOracle, GivesTheRowsOfTheReferenceReading)
{
    const auto& [c, width] = GetParam();
    // The seed comes from the case alone and not from the width, so each width starts from the
    // same random sequence and a failing round can be repeated.
    std::mt19937 random(std::hash<std::string>()(std::string(c.inserted) + c.needle) % 100000);
    const ScanPlan plan = PlanOf(c);
    for (int round = 0; round < 60; ++round) {
        const std::string text = test::AwkwardText(random, c.inserted, 1 + random() % 200);
        // The expected rows come from a handler of their own, so its calls to Matches do not mix
        // with those of the scanner's handler.
        RecordingHandler model(c.needle, c.ignoreCase);
        const Rows expected = ReferenceRows(text, model);
        RecordingHandler handler(c.needle, c.ignoreCase);
        BlockScanner scanner(plan, handler, width);
        // Even rounds use small reads, odd rounds reads of up to the full size.
        Scan(scanner, text, random, round % 2 == 0);
        ASSERT_EQ(handler.rows, expected) << "round " << round << ", " << text.size() << " bytes";
    }
}

// Every piece handed on, matching or not, with its piece and line numbers.
struct HandedPiece {
    std::int64_t number;
    std::int64_t lineNumber;
    std::string text;
    bool matched;
    // The default comparison covers all four fields, so a wrong line number or match flag fails
    // the test just as wrong text does.
    bool operator==(const HandedPiece&) const = default;
};

class ContextHandler : public RecordingHandler {
public:
    using RecordingHandler::RecordingHandler;
    void OnMatchInLine(std::int64_t number, std::int64_t lineNumber, std::string_view line) override
    {
        handed.push_back({number, lineNumber, std::string(line), true});
    }
    void OnOtherPiece(std::int64_t number, std::int64_t lineNumber, std::string_view line) override
    {
        handed.push_back({number, lineNumber, std::string(line), false});
    }
    std::vector<HandedPiece> handed;
};

// With context asked for, every piece within two before and one after a match is
// handed on, in file order, with the number of its line (line feeds counted); other
// pieces may come too, as they are.
TEST_P(BlockScannerOracle, HandsOnTheContextWithLineNumbers)
{
    const auto& [c, width] = GetParam();
    std::mt19937 random(std::hash<std::string>()(std::string(c.needle) + c.inserted) % 100000);
    const ScanPlan plan = PlanOf(c);
    for (int round = 0; round < 60; ++round) {
        const std::string text = test::AwkwardText(random, c.inserted, 1 + random() % 200);
        const std::vector<std::string> lines = reference::ReferenceLines(text);
        const std::vector<std::int64_t> lineNumbers = reference::ReferencePieceLineNumbers(text);
        ContextHandler handler(c.needle, c.ignoreCase);
        BlockScanner scanner(plan, handler, width);
        // Two pieces before a match and one after it. The marking loop below uses the same two
        // distances and must change along with them.
        scanner.SetContext(2, 1);
        Scan(scanner, text, random, round % 2 == 0);
        std::vector<bool> needed(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (handler.Matches(lines[i])) {
                // The start is held at 0 because i is unsigned and i - 2 would wrap for the first
                // two pieces. A match at index 5 marks 3 to 6, and one at index 1 marks 0 to 2.
                for (std::size_t k = i >= 2 ? i - 2 : 0; k <= i + 1 && k < lines.size(); ++k)
                    needed[k] = true;
            }
        }
        std::int64_t last = 0;
        for (const HandedPiece& piece : handler.handed) {
            // Numbers must rise strictly from 1, which rules out a piece handed on twice as well
            // as a wrong order.
            ASSERT_GT(piece.number, last) << "round " << round;
            // This check comes before the number is used as an index into the reference lists.
            ASSERT_LE(piece.number, static_cast<std::int64_t>(lines.size())) << "round " << round;
            const std::size_t i = static_cast<std::size_t>(piece.number - 1);
            ASSERT_EQ(piece, (HandedPiece{piece.number, lineNumbers[i], lines[i], handler.Matches(lines[i])}))
                << "round " << round;
            // Clearing the mark leaves only pieces that were needed but not handed on, and the
            // count after the loop must find none.
            needed[i] = false;
            last = piece.number;
        }
        ASSERT_EQ(std::count(needed.begin(), needed.end(), true), 0) << "round " << round << ": context left out";
    }
}

// The mixed-case text is searched both ways, so the third case must not report it. The text with
// \xC4\xB0 has the scanner watch for characters that fold into ASCII. The handler still decides by
// ASCII letters alone, so pieces tested for that reason must add no wrong rows.
INSTANTIATE_TEST_SUITE_P(Table, BlockScannerOracle,
                         ::testing::Combine(::testing::Values(ScanCase{"needle", "needle", false, false, true},
                                                              ScanCase{"NeEdLe", "needle", true, false, true},
                                                              ScanCase{"NeEdLe", "needle", false, false, true},
                                                              ScanCase{"x", "x", false, false, true},
                                                              ScanCase{"kit \xC4\xB0", "kit", true, true, true},
                                                              ScanCase{"a b", "a b", false, false, false},
                                                              ScanCase{"{;}", "{;}", true, false, true}),
                                            test::EveryRunnableWidth()),
                         test::CaseAndWidthName<ScanCase>);

class BlockScannerAtEveryWidth : public ::testing::TestWithParam<VectorWidth> {};

// Scans `text` for "needle", case matched, in reads of random sizes.
RecordingHandler ScanForNeedle(const std::string& text, VectorWidth width)
{
    ScanPlan plan;
    plan.anchorText = "needle";
    RecordingHandler handler("needle", false);
    BlockScanner scanner(plan, handler, width);
    std::mt19937 random(3);
    Scan(scanner, text, random, false);
    return handler;
}

TEST_P(BlockScannerAtEveryWidth, NumbersPiecesOfOverLongLinesAcrossReads)
{
    // A 1 MB line holding the needle in its 300th piece, then a short matching line.
    std::string text(1'000'000, 'y');
    // 299 full pieces come first, so the needle starts 10 bytes into the 300th piece and no cut
    // between pieces splits it.
    text.replace(2047 * 299 + 10, 6, "needle");
    text += "\r\nneedle\r\n";
    const RecordingHandler handler = ScanForNeedle(text, GetParam());
    ASSERT_EQ(handler.rows.size(), 2u);
    EXPECT_EQ(handler.rows[0].first, 300);
    EXPECT_EQ(handler.rows[0].second.size(), 2047u);
    // 1,000,000 / 2047 gives 488 full pieces. The remaining 1064 bytes and the line end form piece
    // 489, so the short line is piece 490.
    EXPECT_EQ(handler.rows[1].first, 1'000'000 / 2047 + 2);
    // The CR LF of the text arrives as a single line feed.
    EXPECT_EQ(handler.rows[1].second, "needle\n");
}

TEST_P(BlockScannerAtEveryWidth, StopsAtTheEndOfTextByte)
{
    ScanPlan plan;
    plan.anchorText = "ab";
    RecordingHandler handler("ab", false);
    BlockScanner scanner(plan, handler, GetParam());
    scanner.Begin();
    // The literal is split after \x1A because the letters a and b are hex digits and would
    // otherwise be read as part of the escape.
    const std::string first = "ab\r\nxab\x1A" "ab\n";
    std::memcpy(scanner.Space(), first.data(), first.size());
    EXPECT_FALSE(scanner.Commit(first.size()));
    scanner.End();
    // The piece cut off by 0x1A is reported without a line feed, and the "ab" behind that byte
    // gives no row.
    EXPECT_EQ(handler.rows, (Rows{{1, "ab\n"}, {2, "xab"}}));
}

TEST_P(BlockScannerAtEveryWidth, TestsOnlyPiecesHoldingTheAnchor)
{
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += i == 5000 ? "the needle here\n" : "nothing to see\n";
    }
    const RecordingHandler handler = ScanForNeedle(text, GetParam());
    EXPECT_EQ(handler.rows, (Rows{{5001, "the needle here\n"}}));
    // One call to Matches for 10,000 lines shows that pieces without the anchor were passed over
    // and not just rejected by the handler.
    EXPECT_EQ(handler.tested, 1u);
}

TEST_P(BlockScannerAtEveryWidth, RestartsNumbersForEveryFile)
{
    ScanPlan plan;
    plan.anchorText = "z";
    RecordingHandler handler("z", false);
    BlockScanner scanner(plan, handler, GetParam());
    std::mt19937 random(1);
    Scan(scanner, "a\nz\n", random, false);
    Scan(scanner, "z", random, false);
    // Both scans add to the same handler, so the second row shows that Begin set the numbering
    // back to 1.
    EXPECT_EQ(handler.rows, (Rows{{2, "z\n"}, {1, "z"}}));
}

INSTANTIATE_TEST_SUITE_P(Widths, BlockScannerAtEveryWidth, test::EveryRunnableWidth(), test::WidthName);

}  // namespace
}  // namespace pelkin
