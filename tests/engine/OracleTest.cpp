// Whole searches against the plain reference reading of the rules, on many generated
// files, through every search entry point and at every vector width this machine runs.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "search/FileCollector.h"
#include "search/SearchRun.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/AwkwardText.h"
#include "tests/support/Escaped.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SearchRunners.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidthParams.h"

namespace pelkin {
namespace oracle {
namespace {

using test::RecordingSink;
using test::TempDir;

// Pieces of text the files are made of: line ends of every kind, bytes with a meaning
// of their own, letters in both cases, characters whose folding is special, invalid bytes.
const char* const kAlphabet[] = {
    "\n", "\n", "\n", "\r\n", "\r", " ", " ", "  ", "\t", std::string_view("\0", 1).data(), "\x01",
    "foo", "Foo", "FOO", "bar", "BAR", "x", "y", ".", "(", ")",
    "\xC3\xA9", "\xC3\x89",                  // é É
    "\xD0\xB4", "\xD0\x94",                  // д Д
    "\xC3\x9F", "SS", "ss",                  // ß
    "\xC4\xB0", "i", "I",                    // İ
    "\xE2\x84\xAA", "k", "K",                // Kelvin sign
    "\xC8\xBA", "\xE2\xB1\xA5",              // Ⱥ ⱥ
    "\xC3", "\xA9", "\xE2\x84", "\xFF", "\xC0\xAF",  // invalid
};

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    std::string File()
    {
        std::string content;
        const int parts = static_cast<int>(m_random() % 60);
        for (int i = 0; i < parts; ++i) {
            const unsigned pick = m_random() % 100;
            if (pick < 4)
                content += LongLine();
            else if (pick < 5 && m_random() % 4 == 0)
                content += '\x1A';  // ends the file early, now and then
            else
                content += Token();
        }
        return content;
    }

    // A needle taken from text: a whole token or a few bytes of it, with its case changed at times.
    std::string Needle(const std::string& text)
    {
        std::string needle;
        if (!text.empty() && m_random() % 3 != 0) {
            const std::size_t at = m_random() % text.size();
            needle = text.substr(at, 1 + m_random() % 6);
        } else {
            needle = kAlphabet[11 + m_random() % (std::size(kAlphabet) - 11)];
        }
        if (m_random() % 3 == 0) {
            for (char& c : needle) {
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
            }
        }
        return needle;
    }

private:
    std::string Token()
    {
        const char* token = kAlphabet[m_random() % std::size(kAlphabet)];
        return token[0] == '\0' ? std::string(1, '\0') : std::string(token);
    }

    // A line whose length is near the 2047-byte piece limit or a multiple of it.
    std::string LongLine()
    {
        static const std::size_t kLengths[] = {2045, 2046, 2047, 2048, 2049, 4093, 4094, 4095, 4096, 6141};
        const std::size_t length = kLengths[m_random() % std::size(kLengths)];
        std::string line;
        while (line.size() < length) {
            const unsigned pick = m_random() % 20;
            line += pick == 0 ? " foo " : pick == 1 ? "\xC3\x89" : pick == 2 ? "\r" : "a";
        }
        line.resize(length);
        static const char* const kEnds[] = {"\n", "\r\n", "", "\r", " foo\n"};
        return line + kEnds[m_random() % std::size(kEnds)];
    }

    std::mt19937 m_random;
};

// "d<folder>/f<file>.txt", or "f<file>.txt" for folder -1.
std::string FileName(int folder, int file)
{
    std::string name;
    if (folder >= 0)
        name.append(1, 'd').append(std::to_string(folder)).append(1, '/');
    return name.append(1, 'f').append(std::to_string(file)).append(".txt");
}

// The collected files of a folder as the reference reads them, in the order collected.
std::vector<reference::ReferenceFile> ReferenceFilesBelow(const std::string& folder, const std::string& pattern)
{
    CFileCollector collector;
    collector.Collect(folder, pattern);
    return reference::ReadReferenceFiles(collector.m_arrFiles);
}

std::string Describe(const SearchRequest& request)
{
    std::string text = "find \"";
    text.append(test::Readable(request.findText)).append(1, '"');
    text.append(request.matchCase ? ", case matched" : "").append(request.wholeWord ? ", whole words" : "");
    return text;
}

// Runs the search through `runner` at `width`.
bool Run(const test::SearchRunner& runner, VectorWidth width, const SearchRequest& request, RecordingSink& sink)
{
    SearchSettings settings;
    settings.vectorWidth = width;
    return runner.run(request, sink, settings);
}

// The search runs and gives exactly the rows the reference reading makes of `files`
// (the files it collects, in order). Returns how many rows that was.
std::size_t ExpectReferenceRows(const test::SearchRunner& runner, VectorWidth width, const SearchRequest& request,
                                const std::vector<reference::ReferenceFile>& files)
{
    const std::vector<std::string> expected =
        reference::ReferenceRows(files, {request.findText, request.matchCase, request.wholeWord});
    RecordingSink sink;
    EXPECT_TRUE(Run(runner, width, request, sink)) << Describe(request);
    EXPECT_EQ(test::FirstDifference(sink.rows, expected), "") << Describe(request);
    return expected.size();
}

class Oracle : public ::testing::TestWithParam<std::tuple<test::SearchRunner, VectorWidth>> {
protected:
    bool Run(const SearchRequest& request, RecordingSink& sink) const
    {
        return oracle::Run(std::get<0>(GetParam()), std::get<1>(GetParam()), request, sink);
    }
    std::size_t ExpectReferenceRows(const SearchRequest& request, const std::vector<reference::ReferenceFile>& files) const
    {
        return oracle::ExpectReferenceRows(std::get<0>(GetParam()), std::get<1>(GetParam()), request, files);
    }
};

TEST_P(Oracle, EngineRowsEqualTheReferenceOnGeneratedFiles)
{
    TempDir dir;
    Generator generator(20240611);
    std::vector<std::string> contents;
    for (int i = 0; i < 160; ++i) {
        contents.push_back(generator.File());
        dir.WriteFile(FileName(i % 7, i), contents.back());
    }
    const std::vector<reference::ReferenceFile> files = ReferenceFilesBelow(dir.Path(), "*");
    ASSERT_EQ(files.size(), contents.size());

    int compared = 0;
    int withRows = 0;
    for (int round = 0; round < 10; ++round) {
        const std::string needle = generator.Needle(contents[static_cast<std::size_t>(round * 19) % contents.size()]);
        for (bool matchCase : {false, true}) {
            for (bool wholeWord : {false, true}) {
                const SearchRequest request{needle, dir.Path(), "*", matchCase, wholeWord};
                if (needle.substr(0, needle.find('\0')).empty()) {
                    RecordingSink sink;
                    EXPECT_FALSE(Run(request, sink));
                    continue;
                }
                withRows += ExpectReferenceRows(request, files) == 0 ? 0 : 1;
                ++compared;
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GE(compared, 40);
    EXPECT_GE(withRows, compared / 2);  // the needles are taken from the text: most runs find something
}

TEST_P(Oracle, WholeWordNeedlesTakenFromTheWordsOfTheText)
{
    TempDir dir;
    Generator generator(77);
    std::vector<std::string> words;
    for (int i = 0; i < 80; ++i) {
        const std::string content = generator.File();
        dir.WriteFile(FileName(-1, i), content);
        std::string word;
        for (char c : content) {
            if (c == ' ' || c == '\n' || c == '\0' || c == '\x1A') {
                if (!word.empty() && words.size() < 400)
                    words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    const std::vector<reference::ReferenceFile> files = ReferenceFilesBelow(dir.Path(), "*");
    for (std::size_t w = 0; w < words.size() && !HasFailure(); w += 37) {
        for (bool matchCase : {false, true})
            ExpectReferenceRows(SearchRequest{words[w], dir.Path(), "*", matchCase, true}, files);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Oracle,
                         ::testing::Combine(::testing::ValuesIn(test::SEARCH_RUNNERS), test::EveryRunnableWidth()),
                         test::RunnerAndWidthName);

// Files of awkward lines (long lines, lines at piece boundaries, CR LF, 0x1A, folding
// specials), some holding `inserted`, searched for `needle`: find texts of every kind
// the block scanner plans for differently (anchored, case folded, watched for folding
// into ASCII, holding CR or LF so that every piece is tested, holding a separator).
struct NeedleCase {
    const char* inserted;
    const char* needle;
};

void PrintTo(const NeedleCase& c, std::ostream* out)
{
    *out << test::Readable(c.needle);
}

class AwkwardFiles : public ::testing::TestWithParam<std::tuple<NeedleCase, test::SearchRunner, VectorWidth>> {};

TEST_P(AwkwardFiles, GiveTheReferenceRowsInEveryMode)
{
    const auto& [c, runner, width] = GetParam();
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(c.needle) % 100000));
    TempDir dir;
    for (int i = 0; i < 24; ++i) {
        std::string name = "d";  // built by appending: gcc 12 warns wrongly on a chain of +
        name.append(std::to_string(i % 3)).append("/f").append(std::to_string(i)).append(".h");
        dir.WriteFile(name, test::MixedText(random, c.inserted));
    }
    const std::vector<reference::ReferenceFile> files = ReferenceFilesBelow(dir.Path(), "*.h");
    for (bool matchCase : {false, true}) {
        for (bool wholeWord : {false, true})
            ExpectReferenceRows(runner, width, SearchRequest{c.needle, dir.Path(), "*.h", matchCase, wholeWord}, files);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, AwkwardFiles,
    ::testing::Combine(
        ::testing::Values(NeedleCase{"needle", "needle"}, NeedleCase{"NeEdLe", "needle"}, NeedleCase{"foo", "FOO"},
                          NeedleCase{" foo ", "foo"}, NeedleCase{"x", "x"}, NeedleCase{"kit", "kit"},
                          NeedleCase{"k\xC4\xB0t", "kit"}, NeedleCase{"\xE2\x84\xAAi", "ki"},
                          NeedleCase{"\xC4\xB0", "\xC4\xB0"}, NeedleCase{"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
                          NeedleCase{"\xC3\xA9", "\xA9"}, NeedleCase{"a\r\nb", "a\r"}, NeedleCase{"a\rb", "a\rb"},
                          NeedleCase{"x\n", "x\n"}, NeedleCase{"a b", "a b"}, NeedleCase{"\x01z", "\x01z"}),
        ::testing::ValuesIn(test::SEARCH_RUNNERS), test::EveryRunnableWidth()),
    [](const ::testing::TestParamInfo<std::tuple<NeedleCase, test::SearchRunner, VectorWidth>>& info) {
        const std::size_t ways = std::size(test::SEARCH_RUNNERS) * RunnableVectorWidths().size();
        return std::to_string(info.index / ways) + "_" + std::get<1>(info.param).name + "_" +
               VectorWidthName(std::get<2>(info.param));
    });

}  // namespace
}  // namespace oracle
}  // namespace pelkin
