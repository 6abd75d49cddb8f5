/*
 * Checks the lower-casing of one code point, the folding of a whole UTF-8 text and the test for
 * whether a byte position starts a character. Each has a table of chosen cases; the first is also
 * compared with the C library over all of Unicode, and the second with the tests' own
 * reference::FoldText. The tables share one rule for bytes that form no valid sequence: each
 * stands alone, is kept by folding and counts as a character.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>
#include <wctype.h>

#include "search/CaseFold.h"
#include "search/Utf8.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/RecordingSink.h"

namespace pelkin {
namespace {

// The input and the result expected for it; the two are equal where the character must stay as it
// is.
struct LowerCase {
    char32_t upper;
    char32_t lower;
};

void PrintTo(const LowerCase& c, std::ostream* out)
{
    *out << "U+" << std::hex << static_cast<std::uint32_t>(c.upper);
}

class SimpleLowerCaseTest : public ::testing::TestWithParam<LowerCase> {};

TEST_P(SimpleLowerCaseTest, MapsByUnicodeSimpleCaseMapping)
{
    // Compared as integers so that a failure shows code points as numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(SimpleLowerCase(GetParam().upper)), static_cast<std::uint32_t>(GetParam().lower))
        << std::hex << static_cast<std::uint32_t>(GetParam().upper);
}

// '@' and '[' are the neighbours of 'A' and 'Z' and catch a range that is off by one. U+0100 and
// U+0101 stand side by side as a pair, so the second must not be moved on again.
INSTANTIATE_TEST_SUITE_P(Table, SimpleLowerCaseTest, ::testing::Values(
    LowerCase{U'A', U'a'}, LowerCase{U'Z', U'z'}, LowerCase{U'a', U'a'}, LowerCase{U'@', U'@'}, LowerCase{U'[', U'['},
    LowerCase{U'\u00C9', U'\u00E9'},   // É
    LowerCase{U'\u00DF', U'\u00DF'},   // ß has no simple upper/lower pair
    LowerCase{U'\u1E9E', U'\u00DF'},   // capital sharp s
    LowerCase{U'\u0130', U'i'},        // dotted capital I
    LowerCase{U'\u212A', U'k'},        // Kelvin sign
    LowerCase{U'\u2126', U'\u03C9'},   // Ohm sign
    LowerCase{U'\u0414', U'\u0434'},   // Д
    LowerCase{U'\u03A3', U'\u03C3'},   // Σ
    LowerCase{U'\u0100', U'\u0101'}, LowerCase{U'\u0101', U'\u0101'}, LowerCase{U'\u012E', U'\u012F'},
    LowerCase{U'\u023A', U'\u2C65'},   // grows from two to three bytes
    LowerCase{U'\U00010400', U'\U00010428'},  // Deseret
    LowerCase{U'\U0001E900', U'\U0001E922'},  // Adlam
    LowerCase{U'\U0010FFFF', U'\U0010FFFF'}));

TEST(SimpleLowerCase, AgreesWithTheReferenceTableOfTheCLibrary)
{
    // The C library's C.UTF-8 locale carries its own copy of Unicode's mapping.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        GTEST_SKIP() << "no C.UTF-8 locale";
    // Differences are counted and checked once at the end, since a wrong table could otherwise
    // report a failure for each of more than a million code points.
    int differences = 0;
    std::string first;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are no characters and have no UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // The locale is passed in the call, so the locale of the process stays untouched for other
        // tests.
        const char32_t expected = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
        if (expected != SimpleLowerCase(c)) {
            if (++differences == 1)
                first = std::to_string(static_cast<std::uint32_t>(c));
        }
    }
    freelocale(utf8);
    EXPECT_EQ(differences, 0) << "first difference at " << first;
}

struct FoldingCase {
    const char* text;
    const char* folded;
};

void PrintTo(const FoldingCase& c, std::ostream* out)
{
    *out << test::Readable(c.text);
}

class FoldCaseTest : public ::testing::TestWithParam<FoldingCase> {};

TEST_P(FoldCaseTest, FoldsCharactersAndKeepsInvalidBytes)
{
    std::string folded;
    FoldCase(GetParam().text, folded);
    EXPECT_EQ(folded, GetParam().folded);
    // The reference has to agree as well, which also guards against a slip in the table.
    EXPECT_EQ(folded, reference::FoldText(GetParam().text));
}

// After an invalid lead byte only that byte may be skipped. In "\xC3" "A" the A is no continuation
// byte, so \xC3 is kept and A still becomes a; in "\xC3\xC3\x89" the second \xC3 starts a valid É.
// Folding can change the length both ways, from 2 bytes to 1 for İ and from 2 to 3 for Ⱥ.
INSTANTIATE_TEST_SUITE_P(Table, FoldCaseTest, ::testing::Values(
    FoldingCase{"", ""},
    FoldingCase{"Hello, WORLD 123\n", "hello, world 123\n"},
    FoldingCase{"\xC3\x89" "COLE", "\xC3\xA9" "cole"},             // ÉCOLE
    FoldingCase{"\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC"},  // ДОМ
    FoldingCase{"STRASSE stra\xC3\x9F" "e", "strasse stra\xC3\x9F" "e"},
    FoldingCase{"\xC4\xB0X", "ix"},                                 // İ shrinks to one byte
    FoldingCase{"\xE2\x84\xAA", "k"},                               // Kelvin sign
    FoldingCase{"\xC8\xBA", "\xE2\xB1\xA5"},                        // Ⱥ grows
    FoldingCase{"A\xC3", "a\xC3"},                                  // truncated sequence at the end
    FoldingCase{"\xC3" "A", "\xC3" "a"},                            // lead byte followed by ASCII
    FoldingCase{"\xC0\x81" "B", "\xC0\x81" "b"},                    // overlong form
    FoldingCase{"\xED\xA0\x80" "C", "\xED\xA0\x80" "c"},            // encoded surrogate
    FoldingCase{"\xF4\x90\x80\x80" "D", "\xF4\x90\x80\x80" "d"},    // past U+10FFFF
    FoldingCase{"\xFF\xFE" "E", "\xFF\xFE" "e"},
    FoldingCase{"\x80\xC3\x89", "\x80\xC3\xA9"},                    // stray continuation, then É
    FoldingCase{"\xC3\xC3\x89", "\xC3\xC3\xA9"}));                  // invalid lead, then É

// `pos` is a byte offset into `text` and may equal its length, as in the entry with é and 2.
struct Boundary {
    const char* text;
    std::size_t pos;
    bool start;
};

void PrintTo(const Boundary& c, std::ostream* out)
{
    *out << test::Readable(c.text) << " at " << c.pos;
}

class CharacterStartTest : public ::testing::TestWithParam<Boundary> {};

TEST_P(CharacterStartTest, IsStartUnlessInsideAWellFormedSequence)
{
    EXPECT_EQ(IsCharacterStart(GetParam().text, GetParam().pos), GetParam().start);
}

// In "\xE2\x84" "a" the lead byte asks for three bytes but the third is a letter, so \x84 at 1
// stands alone. In the last entry the three bytes before position 3 are continuation bytes too, so
// looking back finds no lead byte.
INSTANTIATE_TEST_SUITE_P(Table, CharacterStartTest, ::testing::Values(
    Boundary{"ab", 1, true},
    Boundary{"\xC3\xA9", 0, true},
    Boundary{"\xC3\xA9", 1, false},
    Boundary{"\xC3\xA9", 2, true},
    Boundary{"\xE2\x84\xAA", 2, false},
    Boundary{"\xF0\x9F\x98\x80", 3, false},
    Boundary{"\xA9", 0, true},               // a stray continuation byte is a character
    Boundary{"a\xA9", 1, true},
    Boundary{"\xC3\xC3\xA9", 1, true},
    Boundary{"\xC3\xC3\xA9", 2, false},
    Boundary{"\xC0\xAF", 1, true},           // overlong: both bytes stand alone
    Boundary{"\xE2\x84" "a", 1, true},       // truncated sequence
    Boundary{"\xED\xA0\x80", 1, true},       // surrogate
    Boundary{"\x80\x80\x80\x80", 3, true}));

}  // namespace
}  // namespace pelkin
