// What the block scanner may narrow a search down to, and the premise that makes
// its narrowing exact.
#include "search/ScanPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/CaseFold.h"
#include "search/LineMatcher.h"
#include "search/Utf8.h"
#include "tests/support/RecordingSink.h"

namespace pelkin {
namespace {

// Folding turns only U+0130 and U+212A from non-ASCII into ASCII: what lets the
// scanner look for the folded find text's ASCII letters in the raw bytes.
TEST(ScanPlanPremise, OnlyTwoCharactersFoldIntoAscii)
{
    std::vector<char32_t> intoAscii;
    // Runs through every code point above ASCII in rising order, so the list can be compared as a
    // whole: an extra character fails the test just as a lost one does.
    for (char32_t c = 0x80; c < 0x110000; ++c) {
        if (SimpleLowerCase(c) < 0x80) {
            intoAscii.push_back(c);
        }
    }
    EXPECT_EQ(intoAscii, (std::vector<char32_t>{0x130, 0x212A}));
    // The other direction: an ASCII character never folds out of ASCII.
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_LT(SimpleLowerCase(c), 0x80u);
    }
}

struct PlanCase {
    std::string_view findText;
    bool matchCase;
    bool usable;  // false: CR, LF or 0x1A, matched only in the translated pieces
};

void PrintTo(const PlanCase& c, std::ostream* out)
{
    *out << test::Readable(c.findText) << (c.matchCase ? " matching case" : "");
}

// Every code point that folds to what `c` folds to: the characters a line may hold
// where the find text has `c`, when case is ignored.
const std::vector<char32_t>& SameWhenFolded(char32_t c)
{
    static std::map<char32_t, std::vector<char32_t>> byFold;
    const char32_t folded = SimpleLowerCase(c);
    std::vector<char32_t>& same = byFold[folded];
    if (same.empty()) {
        for (char32_t other = 0; other < 0x110000; ++other) {
            if ((other < 0xD800 || other > 0xDFFF) && SimpleLowerCase(other) == folded) {
                same.push_back(other);
            }
        }
    }
    return same;
}

std::string Utf8(char32_t c)
{
    char bytes[4];
    return std::string(bytes, EncodeUtf8(c, bytes));
}

// A random line that the engine's matcher finds the find text in: the find text with
// each character replaced by one that matches it (itself when case must match), with
// random text around it.
std::string MatchingLine(std::mt19937& random, std::string_view findText, bool matchCase)
{
    static constexpr std::string_view AROUND = "ab x_\xC3\xA9";
    std::string line(AROUND.substr(random() % AROUND.size(), 1));
    for (std::size_t at = 0; at < findText.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(findText, at, c);
        if (length == 0 || matchCase) {
            line.append(findText.substr(at, std::max<std::size_t>(length, 1)));
        } else {
            const std::vector<char32_t>& same = SameWhenFolded(c);
            line += Utf8(same[random() % same.size()]);
        }
        at += std::max<std::size_t>(length, 1);
    }
    return line + " y\n";
}

// Whether the scanner tests the piece `line` under `plan`: it holds the anchor in raw
// bytes (ASCII letters in either case when the plan says so), or a character that
// folds into ASCII while the plan watches for those.
bool PlanTests(const ScanPlan& plan, std::string_view line)
{
    if (plan.watchFoldToAscii &&
        (line.find("\xC4\xB0") != std::string_view::npos || line.find("\xE2\x84\xAA") != std::string_view::npos)) {
        return true;
    }
    const auto lower = [&plan](char c) {
        return plan.ignoreAsciiCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
    };
    std::string raw(line);
    std::string anchor = plan.anchorText;
    std::transform(raw.begin(), raw.end(), raw.begin(), lower);
    std::transform(anchor.begin(), anchor.end(), anchor.begin(), lower);
    return raw.find(anchor) != std::string::npos;
}

class ScanPlans : public ::testing::TestWithParam<PlanCase> {};

// Whatever anchor the plan picks, no matching line is passed over: every line the
// matcher finds the find text in is a piece the scanner tests.
TEST_P(ScanPlans, TestsEveryPieceThatMatches)
{
    const PlanCase& c = GetParam();
    const std::optional<ScanPlan> plan = MakeScanPlan(c.findText, c.matchCase);
    ASSERT_EQ(plan.has_value(), c.usable);
    if (!plan) {
        return;
    }
    EXPECT_EQ(plan->ignoreAsciiCase, !c.matchCase);
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        const std::string line = MatchingLine(random, c.findText, c.matchCase);
        ASSERT_TRUE(MatchLine(line, c.findText, c.matchCase, false)) << test::Readable(line);
        ASSERT_TRUE(PlanTests(*plan, line)) << test::Readable(line) << " anchor " << test::Readable(plan->anchorText);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScanPlans,
                         ::testing::Values(PlanCase{"Foo", true, true},
                                           PlanCase{"Foo", false, true},
                                           PlanCase{"hrtimer_forward_now", false, true},
                                           PlanCase{"hrtimer_forward_now", true, true},
                                           PlanCase{"kiki", false, true},
                                           PlanCase{"KIKI", false, true},
                                           PlanCase{"\xC4\xB0x", false, true},     // U+0130 folds to i
                                           PlanCase{"\xE2\x84\xAA", false, true},  // U+212A folds to k
                                           PlanCase{"\xC3\x89t\xC3\xA9", false, true},
                                           PlanCase{"\xC3\x89\xC3\xA9", false, true},
                                           PlanCase{"\xC3\x89\xC3\xA9", true, true},
                                           PlanCase{"a\rb", true, false},
                                           PlanCase{"a\n", false, false},
                                           PlanCase{"\x1A", true, false}));

}  // namespace
}  // namespace pelkin
