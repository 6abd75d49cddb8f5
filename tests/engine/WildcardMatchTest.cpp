#include <gtest/gtest.h>

#include <string>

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
