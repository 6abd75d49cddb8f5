/*
 * Checks the vector text search against a plain byte-by-byte search and against known positions,
 * at each vector width the machine can run. FinderFind turns the pointer that the finder returns
 * into an offset, and NaiveFind gives its answer in the same form, so that a miss is the
 * haystack's length in both. The tests cover a fixed table, random text rich in near misses, each
 * position in buffers of up to 199 bytes, and searches that also end at a stop byte.
 */
#include "search/TextFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <tuple>

#include "tests/support/WidthParams.h"

namespace pelkin {
namespace {

// Folds ASCII letters only. The finder has to follow the same rule, or the comparison with
// NaiveFind fails.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

// `length` bytes drawn from `alphabet`.
std::string RandomBytes(std::mt19937& random, std::string_view alphabet, std::size_t length)
{
    std::string bytes(length, ' ');
    for (char& c : bytes) {
        c = alphabet[random() % alphabet.size()];
    }
    return bytes;
}

// The first occurrence, the slow way.
std::size_t NaiveFind(const std::string& haystack, const std::string& needle, bool ignoreCase)
{
    // Adding on the left avoids haystack.size() - needle.size(), which is unsigned and would wrap
    // for a needle longer than the haystack.
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
        bool equal = true;
        for (std::size_t i = 0; i < needle.size() && equal; ++i) {
            equal = ignoreCase ? Lower(haystack[at + i]) == Lower(needle[i]) : haystack[at + i] == needle[i];
        }
        if (equal) {
            return at;
        }
    }
    // A miss is the end of the haystack, just as the finder returns its end pointer.
    return haystack.size();
}

std::size_t FinderFind(VectorWidth width, const std::string& haystack, const std::string& needle, bool ignoreCase,
                       int stop = -1)
{
    // A stop of -1 means that no byte ends the search early. Byte values run from 0 to 255, so it
    // stands apart from all of them.
    const TextFinder finder(needle, ignoreCase, stop, width);
    return static_cast<std::size_t>(finder.Find(haystack.data(), haystack.data() + haystack.size()) -
                                    haystack.data());
}

struct FindCase {
    const char* haystack;
    const char* needle;
    bool ignoreCase;
    std::size_t expected;  // 99: not found
};

void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << '"' << c.needle << "\" in \"" << c.haystack << '"' << (c.ignoreCase ? " ignoring case" : "");
}

class TextFinderCases : public ::testing::TestWithParam<std::tuple<FindCase, VectorWidth>> {};

TEST_P(TextFinderCases, FindsFirstOccurrence)
{
    const auto& [c, width] = GetParam();
    const std::string haystack = c.haystack;
    // The table's mark for a miss becomes the haystack's length, which is what FinderFind gives
    // then.
    const std::size_t expected = c.expected == 99 ? haystack.size() : c.expected;
    EXPECT_EQ(FinderFind(width, haystack, c.needle, c.ignoreCase), expected);
}

// In "tail_XY" the match follows 40 digits and a space, so it is at 41. The last case must miss
// because \x89 and \xA9 differ by just the bit that separates upper from lower case, yet are not
// letters.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFinderCases,
    ::testing::Combine(::testing::Values(FindCase{"a Foo b", "Foo", false, 2}, FindCase{"a foo b", "Foo", false, 99},
                      FindCase{"a fOO b", "Foo", true, 2}, FindCase{"xyz", "xyzw", false, 99},
                      FindCase{"", "a", false, 99}, FindCase{"aaaa", "aa", false, 0},
                      // Only letters fold: '@' is not '`', '[' is not '{'.
                      FindCase{"@[", "`{", true, 99}, FindCase{"`{", "@[", true, 99},
                      FindCase{"x@[y", "@[", true, 1},
                      FindCase{"the needle at the end of a long enough line: needle", "needle:", false, 99},
                      FindCase{"0123456789012345678901234567890123456789 tail_XY", "tail_xy", true, 41},
                      FindCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t", false, 0},
                      FindCase{"\xC3\x89T\xC3\xA9", "\xC3\xA9t", true, 99}),
                       test::EveryRunnableWidth()),
    test::CaseAndWidthName<FindCase>);

class TextFinderAtWidth : public ::testing::TestWithParam<VectorWidth> {};

// Random haystacks over a small alphabet give many near misses for every choice of rare bytes.
TEST_P(TextFinderAtWidth, AgreesWithNaiveSearchOnRandomText)
{
    const VectorWidth width = GetParam();
    std::mt19937 random(7);
    // Holds letters in both cases, the signs next to the letter ranges and bytes above 0x7F. With
    // \xff in the haystacks, a finder that mistook the stop value -1 for that byte would fail
    // here.
    const std::string alphabet = "aAbB@`[{ \n\x80\xff";
    for (int round = 0; round < 3000; ++round) {
        const std::string haystack = RandomBytes(random, alphabet, random() % 300);
        std::string needle;
        if (!haystack.empty() && random() % 2 == 0) {
            const std::size_t at = random() % haystack.size();
            // A needle cut from the haystack is sure to occur. Near the end substr gives fewer
            // bytes than asked for, but at least one, as the position lies inside the haystack.
            needle = haystack.substr(at, 1 + random() % 40);
        } else {
            needle = RandomBytes(random, alphabet, 1 + random() % 5);
        }
        const bool ignoreCase = random() % 2 == 0;
        ASSERT_EQ(FinderFind(width, haystack, needle, ignoreCase), NaiveFind(haystack, needle, ignoreCase))
            << "round " << round;
    }
}

// Every position and every tail length: the vector blocks and the scalar rest meet correctly.
TEST_P(TextFinderAtWidth, FindsAtEveryPositionOfABuffer)
{
    const VectorWidth width = GetParam();
    for (std::size_t length = 1; length < 200; ++length) {
        for (std::size_t at = 0; at + 5 <= length; ++at) {
            // The filler 'e' is not in the needle in either case, so the placed copy is the only
            // occurrence.
            std::string haystack(length, 'e');
            haystack.replace(at, 5, "Qz_jX");
            ASSERT_EQ(FinderFind(width, haystack, "Qz_jX", false), at);
            ASSERT_EQ(FinderFind(width, haystack, "qZ_Jx", true), at);
            // Without the last byte, an occurrence that ended there is incomplete and must be
            // missed. With length 10 and position 5 the answer is 9, the end of the shorter text,
            // while position 4 is still found.
            ASSERT_EQ(FinderFind(width, haystack.substr(0, length - 1), "Qz_jX", false),
                      at + 5 <= length - 1 ? at : length - 1);
        }
    }
}

// With a stop byte the answer is the occurrence or the stop byte, whichever comes first.
TEST_P(TextFinderAtWidth, StopsAtTheStopByte)
{
    const VectorWidth width = GetParam();
    std::mt19937 random(11);
    const std::string alphabet = "aAbB\x1A\n";
    for (int round = 0; round < 3000; ++round) {
        std::string haystack(random() % 300, ' ');
        for (char& c : haystack) {
            // One byte in 40 comes from the whole alphabet of six and the rest from the four
            // letters, so about one byte in 240 is the stop byte and many haystacks have none.
            c = random() % 40 == 0 ? alphabet[random() % alphabet.size()] : alphabet[random() % 4];
        }
        // Needles use only the four letters, so an occurrence cannot contain the stop byte and
        // lies wholly before or after it.
        const std::string needle = RandomBytes(random, alphabet.substr(0, 4), 1 + random() % 6);
        const bool ignoreCase = random() % 2 == 0;
        // If there is no stop byte, find gives npos, and the minimum turns that into the
        // haystack's length.
        const std::size_t stop = std::min(haystack.find('\x1A'), haystack.size());
        ASSERT_EQ(FinderFind(width, haystack, needle, ignoreCase, 0x1A),
                  std::min(NaiveFind(haystack, needle, ignoreCase), stop))
            << "round " << round;
    }
}

TEST_P(TextFinderAtWidth, FindsTheStopByteAtEveryPosition)
{
    const VectorWidth width = GetParam();
    for (std::size_t length = 1; length < 200; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::string haystack(length, 'e');
            haystack[at] = '\x1A';
            // The needle is absent here, so the stop byte alone must end the search.
            ASSERT_EQ(FinderFind(width, haystack, "Qz_jX", false, 0x1A), at);
            // The stop byte and the five needle bytes need six bytes from this position on.
            if (at + 6 <= length) {
                haystack.replace(at + 1, 5, "Qz_jX");
                // The occurrence starts right behind the stop byte, often in the same vector
                // block, and the earlier of the two must win.
                ASSERT_EQ(FinderFind(width, haystack, "qz_jx", true, 0x1A), at);
                haystack[at] = 'e';
                // With the stop byte overwritten by filler, the same occurrence is now the answer.
                ASSERT_EQ(FinderFind(width, haystack, "qz_jx", true, 0x1A), at + 1);
            }
        }
    }
}

TEST_P(TextFinderAtWidth, FindsFromAGivenStart)
{
    const std::string haystack = "abc abc abc";
    const TextFinder finder("abc", false, -1, GetParam());
    // The occurrences start at 0, 4 and 8. From 1 the next is at 4, while from 9 only "bc" is left
    // and the end is returned.
    EXPECT_EQ(finder.Find(haystack.data() + 1, haystack.data() + haystack.size()), haystack.data() + 4);
    EXPECT_EQ(finder.Find(haystack.data() + 9, haystack.data() + haystack.size()),
              haystack.data() + haystack.size());
}

INSTANTIATE_TEST_SUITE_P(Widths, TextFinderAtWidth, test::EveryRunnableWidth(), test::WidthName);

}  // namespace
}  // namespace pelkin
