// What the block scanner may narrow a search down to, and the premise that makes
// its narrowing exact.
#include "search/ScanPlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "search/CaseFold.h"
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

// The anchor and the watch flag are compared only in rows with a usable plan; elsewhere they are
// fillers.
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
    // An assertion, so a plan that is wrongly there or wrongly absent ends the case before its
    // fields are compared.
    ASSERT_EQ(plan.has_value(), c.usable);
    if (plan) {
        EXPECT_EQ(plan->anchorText, c.anchor);
        EXPECT_EQ(plan->ignoreAsciiCase, !c.matchCase);
        EXPECT_EQ(plan->watchFoldToAscii, c.watch);
    }
}

// With case ignored, 'i' and 'k' may also stand in the file as U+0130 and U+212A. So
// "hrtimer_forward_now" is anchored on "mer_forward_now", the part behind its 'i', and needs no
// watch, while "kiki" has no other letters and sets it. Without any ASCII the plan stays usable
// with an empty anchor. A line end or 0x1A makes a text unusable, yet "ab\0\n" passes because the
// text counts only up to its NUL; its explicit length is what keeps the bytes behind the NUL in
// the view.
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
