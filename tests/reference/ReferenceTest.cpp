// The oracles must themselves follow the rules they stand for: a few cases
// per rule, taken from the rules' own examples.
#include <gtest/gtest.h>

#include <string>

#include "tests/reference/ReferenceReading.h"
#include "tests/reference/ReferenceSplit.h"
#include "tests/reference/ReferenceWildcard.h"

namespace pelkin::reference {
namespace {

// The strings are NUL-terminated, so a case cannot hold a NUL inside its pattern or text.
struct WildcardCase {
    const char* pattern;
    const char* text;
    bool match;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WildcardCase; otherwise failures would show the struct's raw bytes.
void PrintTo(const WildcardCase& c, std::ostream* out)
{
    *out << '"' << c.pattern << "\" vs \"" << c.text << '"';
}

class ReferenceWildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(ReferenceWildcardTest, AnswersAsTheRulesSay)
{
    const WildcardCase& c = GetParam();
    EXPECT_EQ(ReferenceWildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// The pattern is held against the whole path, not the file name: "*.*" accepts "/my.dir/Makefile"
// for the dot in its directory. A star may stand for nothing and has to be able to run past an
// early fit, as with the first dot of "/w/a.b.h".
INSTANTIATE_TEST_SUITE_P(Rules, ReferenceWildcardTest,
                         ::testing::Values(WildcardCase{"*.h", "/w/a.h", true},
                                           WildcardCase{"*.h", "/w/a.b.h", true},
                                           WildcardCase{"*.h", "/w/a.H", false},
                                           WildcardCase{"*.h", "/w/a.hpp", false},
                                           WildcardCase{"*.cpp", "/w/x.cp.cpp", true},
                                           WildcardCase{"*.*", "/my.dir/Makefile", true},
                                           WildcardCase{"*.*", "/work/Makefile", false},
                                           WildcardCase{"a?c", "abc", true},
                                           WildcardCase{"a?c", "ac", false},
                                           WildcardCase{"a?c", "abbc", false},
                                           WildcardCase{"a***", "a", true},
                                           WildcardCase{"", "", true},
                                           WildcardCase{"", "a", false},
                                           WildcardCase{"*", "", true},
                                           WildcardCase{"*a*a*b", "aaaaaaab", true},
                                           WildcardCase{"*a*a*b", "aaaaaaaa", false}));

TEST(ReferenceReadingTest, TranslatesTextMode)
{
    EXPECT_EQ(TranslateTextMode("a\r\nb\rc\r"), "a\nb\rc\r");
    // The lengths are given because a plain literal would end at its NUL. The literal is split
    // after \x1A, as the c would otherwise be read as another hex digit.
    EXPECT_EQ(TranslateTextMode(std::string("a\0b\x1A" "c", 5)), std::string("a\0b", 3));
}

TEST(ReferenceReadingTest, CutsAtLineFeedOr2047Bytes)
{
    // The x bytes fill the limit exactly, so the LF finds no room and becomes a piece, and a line
    // number, of its own.
    std::string line2047(2047, 'x');
    auto pieces = CutPieces(line2047 + "\nz");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], line2047);
    EXPECT_EQ(pieces[1], "\n");
    EXPECT_EQ(pieces[2], "z");
    // Here the LF is byte 2047 and still fits.
    EXPECT_EQ(CutPieces(std::string(2046, 'x') + "\n").size(), 1u);
}

TEST(ReferenceReadingTest, LinesArePiecesUpToTheirFirstNul)
{
    // Translation leaves a, NUL, b, LF, c; cutting at 3 gives "a NUL b", LF and "c"; trimming then
    // shortens only the first piece.
    EXPECT_EQ(ReferenceLines(std::string("a\0b\r\nc", 6), 3), (std::vector<std::string>{"a", "\n", "c"}));
    EXPECT_EQ(ReferenceLines("x\r\n\x1A" "y\n"), std::vector<std::string>{"x\n"});
}

TEST(ReferenceReadingTest, MatchesWholeWordsAsTokens)
{
    FoldCodePoint fold = LibcFoldCodePoint;
    EXPECT_TRUE(ReferenceContainsWord("x foo y\n", "foo", true, fold));
    // The doubled space makes an empty token between the words, which does no harm to "foo".
    EXPECT_TRUE(ReferenceContainsWord("x  foo y\n", "foo", true, fold));
    EXPECT_FALSE(ReferenceContainsWord("x foo.y\n", "foo", true, fold));
    EXPECT_FALSE(ReferenceContainsWord("x foo\n", "foo", true, fold, true));
    EXPECT_TRUE(ReferenceContainsWord("x foo\n", "foo", true, fold, false));
    // Only one LF is set aside, so the last token is still "foo\n".
    EXPECT_FALSE(ReferenceContainsWord("x foo\n\n", "foo", true, fold, false));
    EXPECT_TRUE(ReferenceContainsWord("x foo", "foo", true, fold));
    EXPECT_TRUE(ReferenceContainsWord("x foo y\n", "FOO", false, fold));
    // Tokens hold no spaces, so a findText with a space in it cannot equal one.
    EXPECT_FALSE(ReferenceContainsWord("x foo y\n", "foo y", false, fold));
}

TEST(ReferenceReadingTest, MatchesTextOnCharacterBoundaries)
{
    FoldCodePoint fold = LibcFoldCodePoint;
    EXPECT_TRUE(ReferenceContainsText("a Foo b", "Foo", true, fold));
    EXPECT_FALSE(ReferenceContainsText("a foo b", "Foo", true, fold));
    EXPECT_TRUE(ReferenceContainsText("a FOO b", "foo", false, fold));
    // Depends on the C.UTF-8 locale: C3 89 must fold to C3 A9. With the ASCII fallback it would
    // stay as it is and this check would fail.
    EXPECT_TRUE(ReferenceContainsText("\xC3\x89t\xC3\xA9", "\xC3\xA9T", false, fold));  // ÉtÉ / éT
    // The byte occurs at offset 1, but the only character start is 0.
    EXPECT_FALSE(ReferenceContainsText("\xC3\xA9", "\xA9", true, fold));  // inside é
    EXPECT_TRUE(ReferenceContainsText("\xA9", "\xA9", true, fold));        // lone byte
}

TEST(ReferenceReadingTest, ANulEndsTheLineAndTheFindText)
{
    EXPECT_FALSE(ReferenceContainsText(std::string("a\0foo\n", 6), "foo", false));
    // findText shrinks to "fo", which occurs in "fox".
    EXPECT_TRUE(ReferenceContainsText("fox\n", std::string("fo\0zz", 5), true));
    EXPECT_FALSE(ReferenceContainsWord(std::string("foo\0 x", 6), "x", true));
    EXPECT_TRUE(ReferenceContainsWord("x foo\n", std::string("foo\0 y", 6), true));
}

TEST(ReferenceReadingTest, MakesRowsFromPiecesUpToTheirFirstNul)
{
    // The fields left out keep their defaults: LibcFoldCodePoint, and the final line feed not in
    // the word.
    ReferenceQuery query{"b", true, false};
    auto rows = ReferenceFileRows("/d/f", std::string("ab\r\nb\0x\nzz\nb", 12), query);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "/d/f\x01" "1\x01" "ab\n");
    EXPECT_EQ(rows[1], "/d/f\x01" "2\x01" "b");
    // Number 4, not 3, because the unmatched "zz" was counted. The second row has no LF, since its
    // piece was trimmed at the NUL before it.
    EXPECT_EQ(rows[2], "/d/f\x01" "4\x01" "b");
}

TEST(ReferenceReadingTest, GivesAFailureRowForAFileNotOpened)
{
    // The unopened file stands between two opened ones to show that its row keeps its place in the
    // order.
    std::vector<ReferenceFile> files{{"/d/a", true, "b\n"}, {"/d/gone", false, ""}, {"/d/c", true, "x\nb"}};
    EXPECT_EQ(ReferenceRows(files, {"b", true, false}),
              (std::vector<std::string>{"/d/a\x01" "1\x01" "b\n", "Could not open file /d/gone", "/d/c\x01" "2\x01" "b"}));
}

TEST(ReferenceSplitTest, GivesOneFieldMoreThanSeparators)
{
    EXPECT_EQ(ReferenceSplitFields(""), std::vector<std::string>{""});
    EXPECT_EQ(ReferenceSplitFields("a"), std::vector<std::string>{"a"});
    // Three separators give four fields: one empty before the a, and two empty after it.
    EXPECT_EQ(ReferenceSplitFields("\x01" "a\x01\x01"), (std::vector<std::string>{"", "a", "", ""}));
}

TEST(ReferenceSplitTest, GivenFirstFieldKeepsItsSeparatorsAndSplitsTheRest)
{
    // Length 3 covers a, 0x01 and b, so that separator stays in the field; the one at offset 3 is
    // dropped and the rest is split.
    EXPECT_EQ(ReferenceFieldsGivenFirst("a\x01" "b\x01" "c\x01" "d", 3), (std::vector<std::string>{"a\x01" "b", "c", "d"}));
    // The first field takes up the whole text, so no empty field follows, unlike in the next case,
    // where a separator comes last.
    EXPECT_EQ(ReferenceFieldsGivenFirst("a\x01" "b", 3), std::vector<std::string>{"a\x01" "b"});
    EXPECT_EQ(ReferenceFieldsGivenFirst("a\x01", 1), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(ReferenceFieldsGivenFirst("", 0), std::vector<std::string>{""});
}

}  // namespace
}  // namespace pelkin::reference
