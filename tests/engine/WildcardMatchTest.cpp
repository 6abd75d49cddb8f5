#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/WildcardMatch.h"

namespace pelkin {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* text;
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* out)
{
    *out << "\"" << c.pattern << "\" on \"" << c.text << "\"";
}

class WildcardMatchTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardMatchTest, MatchesWholeTextByBytes)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.matches) << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

const WildcardCase kCases[] = {
    // The dialog's patterns against full paths.
    {"*.h", "/work/a.h", true},
    {"*.h", "/work/a.b.h", true},
    {"*.h", "/work/a.H", false},
    {"*.h", "/work/a.hpp", false},
    {"*.cpp", "/work/x.cp.cpp", true},  // backtracks from the first dot to the second
    {"*.cpp", "/work/x.cpp.bak", false},
    {"*.java", "/src/Main.java", true},
    {"*.*", "/my.dir/Makefile", true},  // a dot anywhere in the path counts
    {"*.*", "/work/Makefile", false},
    {"*", "/work/.hidden", true},
    {"*", "", true},
    // Empty pattern and empty text.
    {"", "", true},
    {"", "a", false},
    {"a", "", false},
    {"?", "", false},
    {"*?", "", false},
    {"**", "", true},
    // Question mark: exactly one byte.
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    {"?", "\xC3\xA9", false},  // a two-byte character is two bytes
    {"??", "\xC3\xA9", true},
    {"a?", "a/", true},
    // Stars.
    {"a*", "a", true},
    {"a***", "abc", true},
    {"*a", "bba", true},
    {"*a", "bab", false},
    {"a*b*c", "a_b_c", true},
    {"a*b*c", "abcd", false},
    {"a*b", "a/x/b", true},  // a star also runs over separators
    {"*ab", "aab", true},
    {"*aab", "aaab", true},
    {"*a?b", "axxaxb", true},
    {"*.*.*", "a.b", false},
    {"x*", "yx", false},
    {"*x*y*z", "xxyyzz", true},
    {"*x*y*z", "xxyyz_", false},
    // Literal bytes, case-sensitive, no escapes or sets.
    {"abc", "abc", true},
    {"abc", "ABC", false},
    {"abc", "abcd", false},
    {"[a]", "a", false},
    {"[a]", "[a]", true},
    {"\\*", "\\x", true},
    {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
};

INSTANTIATE_TEST_SUITE_P(Table, WildcardMatchTest, ::testing::ValuesIn(kCases));

// The rules written as a table over prefixes: whether pattern[0, i) matches text[0, j).
bool MatchesByRules(const std::string& pattern, const std::string& text)
{
    std::vector<std::vector<bool>> m(pattern.size() + 1, std::vector<bool>(text.size() + 1, false));
    m[0][0] = true;
    for (std::size_t i = 1; i <= pattern.size(); ++i) {
        for (std::size_t j = 0; j <= text.size(); ++j) {
            if (pattern[i - 1] == '*')
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            else
                m[i][j] = j > 0 && m[i - 1][j - 1] && (pattern[i - 1] == '?' || pattern[i - 1] == text[j - 1]);
        }
    }
    return m[pattern.size()][text.size()];
}

TEST(WildcardMatchRandom, AgreesWithTheRulesOnGeneratedPatternsAndTexts)
{
    std::mt19937 random(5);
    const char patternBytes[] = {'a', 'b', '.', '/', '*', '?'};
    const char textBytes[] = {'a', 'b', '.', '/', '*', '?', '\xC3'};
    for (int round = 0; round < 200000; ++round) {
        std::string pattern;
        std::string text;
        for (std::size_t i = random() % 9; i > 0; --i)
            pattern += patternBytes[random() % sizeof patternBytes];
        for (std::size_t i = random() % 12; i > 0; --i)
            text += textBytes[random() % (random() % 4 == 0 ? sizeof textBytes : 3)];
        ASSERT_EQ(WildcardMatch(pattern.c_str(), text.c_str()), MatchesByRules(pattern, text))
            << "pattern \"" << pattern << "\" text \"" << text << "\"";
    }
}

TEST(WildcardMatchLong, CostStaysBoundedOnPathologicalInput)
{
    // Many stars against a long text that almost matches: must finish (no exponential blow-up).
    std::string text(20000, 'a');
    std::string pattern = "*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(WildcardMatch(pattern.c_str(), text.c_str()));
    text += 'b';
    EXPECT_TRUE(WildcardMatch(pattern.c_str(), text.c_str()));
}

}  // namespace
}  // namespace pelkin
