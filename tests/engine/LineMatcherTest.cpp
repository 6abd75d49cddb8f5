#include <gtest/gtest.h>

#include <string>

#include "search/LineMatcher.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/RecordingSink.h"

namespace pelkin {
namespace {

struct MatchCase {
    std::string line;
    std::string findText;
    bool matchCase;
    bool wholeWord;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << "line \"" << test::Readable(c.line) << "\" find \"" << test::Readable(c.findText) << "\""
               << (c.matchCase ? " case" : "") << (c.wholeWord ? " word" : "");
}

class LineMatcherCases : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LineMatcherCases, FreeFunctionPreparedFormAndReferenceAgree)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchLine(c.line, c.findText, c.matchCase, c.wholeWord), c.matches);
    EXPECT_EQ(c.wholeWord ? ContainsWord(c.line, c.findText, c.matchCase) : ContainsText(c.line, c.findText, c.matchCase),
              c.matches);
    // The prepared form takes texts as a search hands them over: cut at their first NUL.
    LineMatcher prepared(c.findText.substr(0, c.findText.find('\0')), c.matchCase, c.wholeWord);
    const std::string line = c.line.substr(0, c.line.find('\0'));
    EXPECT_EQ(prepared.Matches(line), c.matches);
    EXPECT_EQ(prepared.Matches(line), c.matches);  // the reused buffer changes nothing
    const bool reference = c.wholeWord ? reference::ReferenceContainsWord(c.line, c.findText, c.matchCase)
                                       : reference::ReferenceContainsText(c.line, c.findText, c.matchCase);
    EXPECT_EQ(reference, c.matches);
}

const bool kCase = true;
const bool kAnyCase = false;
const bool kWord = true;
const bool kText = false;

INSTANTIATE_TEST_SUITE_P(Substring, LineMatcherCases, ::testing::Values(
    MatchCase{"a Foo b\n", "Foo", kCase, kText, true},
    MatchCase{"a foo b\n", "Foo", kCase, kText, false},
    MatchCase{"a foo b\n", "Foo", kAnyCase, kText, true},
    MatchCase{"a FOO b\n", "foo", kAnyCase, kText, true},
    MatchCase{"a fOo b\n", "FoO", kAnyCase, kText, true},
    MatchCase{"foofoofoo\n", "foo", kCase, kText, true},
    MatchCase{"fo\n", "foo", kAnyCase, kText, false},
    MatchCase{"x\n", "x\n", kCase, kText, true},                       // the line feed is part of the line
    MatchCase{std::string("a\0foo\n", 6), "foo", kAnyCase, kText, false},   // a NUL ends the line
    MatchCase{"fox\n", std::string("fo\0zz", 5), kCase, kText, true},       // and the find text
    MatchCase{"\xC3\x89" "COLE\n", "\xC3\xA9" "cole", kAnyCase, kText, true},   // ÉCOLE / école
    MatchCase{"\xC3\xA9" "cole\n", "\xC3\x89" "COLE", kAnyCase, kText, true},
    MatchCase{"\xC3\x89" "COLE\n", "\xC3\xA9" "cole", kCase, kText, false},
    MatchCase{"\xD0\x94\xD0\x9E\xD0\x9C\n", "\xD0\xB4\xD0\xBE\xD0\xBC", kAnyCase, kText, true},  // ДОМ / дом
    MatchCase{"STRASSE\n", "stra\xC3\x9F" "e", kAnyCase, kText, false},      // no full case folding
    MatchCase{"stra\xC3\x9F" "e\n", "STRASSE", kAnyCase, kText, false},
    MatchCase{"\xE2\x84\xAA" "elvin\n", "kelvin", kAnyCase, kText, true},   // Kelvin sign folds to k
    MatchCase{"\xC4\xB0stanbul\n", "istanbul", kAnyCase, kText, true},     // İ folds to i
    MatchCase{"\xC3\xA9\n", "\xA9", kCase, kText, false},                    // never inside a character
    MatchCase{"\xC3\xA9\n", "\xA9", kAnyCase, kText, false},
    MatchCase{"\xA9\n", "\xA9", kCase, kText, true},                        // a stray byte is a character
    MatchCase{"\xC3\xC3\xA9\n", "\xC3\xA9", kCase, kText, true},             // found at the second try
    MatchCase{"\xC3\xA9\n", "\xC3", kCase, kText, true},                    // starts on a boundary
    MatchCase{"\xE4\xB8\xAD\xE6\x96\x87\n", "\xAD\xE6", kCase, kText, false},
    MatchCase{"\xFF" "ABC\n", "\xFF" "abc", kAnyCase, kText, true},
    // An ASCII find text with case ignored, letters in either case, around other characters.
    MatchCase{"\xC3\x89" "E\n", "e", kAnyCase, kText, true},
    MatchCase{"x\xC3\xA9y\n", "e", kAnyCase, kText, false},
    MatchCase{"aXbYc\n", "xBy", kAnyCase, kText, true},
    MatchCase{"ab\n", "abc", kAnyCase, kText, false},
    MatchCase{"aB\n", "b\n", kAnyCase, kText, true},
    MatchCase{"\xE2\x84\xAA" "\n", "K", kAnyCase, kText, true},               // the Kelvin sign folds to k
    MatchCase{"\xC3\xA9\xC4\xB0" "D\n", "id", kAnyCase, kText, true}));      // and İ to i

INSTANTIATE_TEST_SUITE_P(WholeWord, LineMatcherCases, ::testing::Values(
    MatchCase{"x foo y\n", "foo", kCase, kWord, true},
    MatchCase{"x  foo y\n", "foo", kCase, kWord, true},
    MatchCase{"x foo.y\n", "foo", kCase, kWord, false},
    MatchCase{"x (foo) y\n", "foo", kCase, kWord, false},
    MatchCase{"\tfoo\n", "foo", kCase, kWord, false},
    MatchCase{"foobar\n", "foo", kCase, kWord, false},
    MatchCase{"x foo\n", "foo", kCase, kWord, true},       // the line feed ending a line is no part of a word
    MatchCase{"x foo", "foo", kCase, kWord, true},
    MatchCase{"foo\n", "foo", kCase, kWord, true},
    MatchCase{"x foo\r", "foo", kCase, kWord, false},      // a lone CR stays inside the word
    MatchCase{"x foo\n\n", "foo", kCase, kWord, false},    // only one final line feed is set aside
    MatchCase{"x foo y\n", "FOO", kAnyCase, kWord, true},
    MatchCase{"x FOO y\n", "foo", kCase, kWord, false},
    MatchCase{"foo bar\n", "foo bar", kCase, kWord, false},
    MatchCase{"foo bar\n", "foo bar", kAnyCase, kWord, false},
    MatchCase{"a \xC3\x89" "COLE b\n", "\xC3\xA9" "cole", kAnyCase, kWord, true},
    MatchCase{"a \xE2\x84\xAA b\n", "K", kAnyCase, kWord, true},
    MatchCase{std::string("foo\0 x", 6), "x", kCase, kWord, false}));

}  // namespace
}  // namespace pelkin
