// The search run in blocks against plain piece-by-piece reading with the line matcher.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/CaseFold.h"
#include "search/FileCollector.h"
#include "search/LineMatcher.h"
#include "search/LineReader.h"
#include "search/ScanPlan.h"
#include "search/SearchRun.h"
#include "tests/speed/PieceModel.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

// Rows of the plain path: one CLineReader per file, every piece tested with the matcher.
std::vector<std::string> PlainRows(const SearchRequest& request)
{
    CFileCollector collector;
    collector.Collect(request.folder, request.pattern);
    std::vector<std::string> rows;
    char buffer[LINE_BUFFER_SIZE];
    for (const std::string& path : collector.m_arrFiles) {
        CLineReader reader;
        if (!reader.Open(path.c_str())) {
            rows.push_back("Could not open file " + path);
            continue;
        }
        while (reader.ReadLine(buffer, LINE_BUFFER_SIZE) != 0) {
            const std::string line(buffer, std::strlen(buffer));
            if (MatchLine(line, request.findText, request.matchCase, request.wholeWord)) {
                std::string row = path;
                row += FIELD_SEPARATOR;
                row += std::to_string(reader.PieceNumber());
                row += FIELD_SEPARATOR;
                row += line;
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

// Text with characters whose folding is special, multi-byte and invalid bytes mixed in.
std::string MixedText(std::mt19937& random, const std::string& needle)
{
    static const char* const SPECIAL[] = {"\xC4\xB0", "\xE2\x84\xAA", "\xC3\xA9", "\xC3\x89", "\xD0\x94",
                                          "\xC3",     "\xFF",         "\xE2\x84", " ",        "\x01"};
    std::string text = test::AwkwardText(random, needle, 1 + random() % 120);
    const std::size_t extra = random() % 20;
    for (std::size_t i = 0; i < extra && !text.empty(); ++i) {
        text.insert(random() % text.size(), SPECIAL[random() % std::size(SPECIAL)]);
    }
    return text;
}

struct NeedleCase {
    const char* inserted;  // what some files hold
    const char* needle;    // what is searched
};

void PrintTo(const NeedleCase& c, std::ostream* out)
{
    *out << test::Readable(c.needle);
}

class FastSearchOracle : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(FastSearchOracle, RowsEqualPlainReadingInEveryMode)
{
    const NeedleCase& c = GetParam();
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(c.needle) % 100000));
    test::TempDir dir;
    for (int i = 0; i < 24; ++i) {
        std::string name = "d";
        name += std::to_string(i % 3);
        name += "/f";
        name += std::to_string(i);
        name += ".h";
        dir.WriteFile(name, MixedText(random, c.inserted));
    }
    for (bool matchCase : {false, true}) {
        for (bool wholeWord : {false, true}) {
            const SearchRequest request{c.needle, dir.Path(), "*.h", matchCase, wholeWord};
            test::RecordingSink sink;
            ASSERT_TRUE(RunSearch(request, sink));
            test::RecordingSink expected;
            expected.rows = PlainRows(request);
            ASSERT_EQ(sink.Text(), expected.Text()) << "matchCase " << matchCase << ", wholeWord " << wholeWord;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FastSearchOracle,
    ::testing::Values(NeedleCase{"needle", "needle"}, NeedleCase{"NeEdLe", "needle"}, NeedleCase{"foo", "FOO"},
                      NeedleCase{" foo ", "foo"}, NeedleCase{"x", "x"}, NeedleCase{"kit", "kit"},
                      NeedleCase{"k\xC4\xB0t", "kit"}, NeedleCase{"\xE2\x84\xAAi", "ki"},
                      NeedleCase{"\xC4\xB0", "\xC4\xB0"}, NeedleCase{"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
                      NeedleCase{"\xC3\xA9", "\xA9"}, NeedleCase{"a\r\nb", "a\r"}, NeedleCase{"a\rb", "a\rb"},
                      NeedleCase{"x\n", "x\n"}, NeedleCase{"a b", "a b"}, NeedleCase{"\x01z", "\x01z"}));

// Folding turns only U+0130 and U+212A from non-ASCII into ASCII: what lets the
// scanner look for the folded find text's ASCII letters in the raw bytes.
TEST(ScanPlanPremise, OnlyTwoCharactersFoldIntoAscii)
{
    std::vector<char32_t> intoAscii;
    for (char32_t c = 0x80; c < 0x110000; ++c) {
        if (SimpleLowerCase(c) < 0x80) {
            intoAscii.push_back(c);
        }
    }
    EXPECT_EQ(intoAscii, (std::vector<char32_t>{0x130, 0x212A}));
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_LT(SimpleLowerCase(c), 0x80u);
    }
}

struct PlanCase {
    std::string_view findText;
    bool matchCase;
    bool usable;
    const char* anchor;
    bool watch;
};

void PrintTo(const PlanCase& c, std::ostream* out)
{
    *out << test::Readable(c.findText) << (c.matchCase ? " matching case" : "");
}

class ScanPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ScanPlans, AnchorOnWhatTheRawBytesMustHold)
{
    const PlanCase& c = GetParam();
    const std::optional<ScanPlan> plan = MakeScanPlan(c.findText, c.matchCase);
    ASSERT_EQ(plan.has_value(), c.usable);
    if (plan) {
        EXPECT_EQ(plan->anchorText, c.anchor);
        EXPECT_EQ(plan->ignoreAsciiCase, !c.matchCase);
        EXPECT_EQ(plan->watchFoldToAscii, c.watch);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScanPlans,
                         ::testing::Values(PlanCase{"Foo", true, true, "Foo", false},
                                           PlanCase{"Foo", false, true, "foo", false},
                                           PlanCase{"hrtimer_forward_now", false, true, "mer_forward_now", false},
                                           PlanCase{"kiki", false, true, "kiki", true},
                                           PlanCase{"\xC4\xB0x", false, true, "ix", true},
                                           PlanCase{"\xC3\x89t\xC3\xA9", false, true, "t", false},
                                           PlanCase{"\xC3\x89\xC3\xA9", false, true, "", false},
                                           PlanCase{"a\rb", true, false, "", false},
                                           PlanCase{"a\n", false, false, "", false},
                                           PlanCase{"\x1A", true, false, "", false},
                                           PlanCase{std::string_view("ab\0\n", 4), true, true, "ab", false}));

}  // namespace
}  // namespace pelkin
