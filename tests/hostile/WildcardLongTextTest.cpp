// Star-heavy patterns against long texts: the same answer as the oracle and
// no blow-up (a hang would hit the child's time limit). Figures are printed.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>

#include "search/WildcardMatch.h"
#include "tests/reference/ReferenceWildcard.h"
#include "tests/hostile/IsolatedRun.h"

namespace pelkin::hostile {
namespace {

// One pattern and the recipe for its text, kept short here because the text itself grows to over a
// million bytes.
struct LongTextCase {
    const char* name;
    std::string pattern;
    std::string unit;  // repeated to make the text
    std::string end;   // appended after the repetitions
};

void PrintTo(const LongTextCase& c, std::ostream* out)
{
    *out << c.name;
}

class WildcardLongTextTest : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(WildcardLongTextTest, AnswersLikeTheOracleWithoutBlowUp)
{
    const LongTextCase& c = GetParam();
    std::string text;
    // Whole units are added until the text has at least 1048576 bytes. "dir/" is repeated 262144
    // times, and "file.cp" then brings the text to 1048583.
    while (text.size() < (1u << 20))
        text += c.unit;
    text += c.end;
    // The oracle runs here, outside the child, so its time counts neither towards the limit nor in
    // the figures.
    bool want = reference::ReferenceWildcardMatch(c.pattern, text);

    IsolatedOutcome outcome = RunIsolated({.timeLimitSeconds = 30}, [&] {
        timespec start;
        timespec stop;
        clock_gettime(CLOCK_MONOTONIC, &start);
        bool got = WildcardMatch(c.pattern.c_str(), text.c_str());
        clock_gettime(CLOCK_MONOTONIC, &stop);
        // The nanosecond part may be negative: from 1.9 s to 2.1 s it is 1e9 - 8e8, which gives
        // 2e8.
        double ns = (stop.tv_sec - start.tv_sec) * 1e9 + (stop.tv_nsec - start.tv_nsec);
        // The answer is one digit and a space, followed by the time per byte. The checks below
        // read the digit at position 0 and print from position 2.
        return std::string(got ? "1 " : "0 ") + std::to_string(ns / static_cast<double>(text.size()));
    });

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(outcome.output[0] == '1', want);
    std::printf("[ figures  ] %s on %zu bytes: %s ns per text byte\n", c.name, text.size(),
                outcome.output.substr(2).c_str());
}

// In RepeatedPairs the text never holds "ac", yet the four "ab" parts before it can be placed in a
// huge number of ways. A matcher that tried them all would not finish in time.
INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardLongTextTest,
    ::testing::Values(LongTextCase{"ManyStarsNoMatch", "*a*a*a*a*a*a*a*b", "a", ""},
                      LongTextCase{"ManyStarsMatchAtEnd", "*a*a*a*a*a*a*a*b", "a", "b"},
                      LongTextCase{"LongSegmentNoMatch", "*aaaaaaaaaaaaaaab", "a", ""},
                      LongTextCase{"RepeatedPairs", "*ab*ab*ab*ab*ac", "ab", ""},
                      LongTextCase{"QuestionMarks", "*?*?*?*?*?*x", "xy", "z"},
                      LongTextCase{"PathLike", "*/*.cpp", "dir/", "file.cp"}),
    [](const ::testing::TestParamInfo<LongTextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkin::hostile
