// The engine against the plain reference reading of the rules, on many generated files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/SearchRun.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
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

TEST(Oracle, EngineRowsEqualTheReferenceOnGeneratedFiles)
{
    TempDir dir;
    Generator generator(20240611);
    std::vector<std::string> contents;
    for (int i = 0; i < 160; ++i) {
        contents.push_back(generator.File());
        dir.WriteFile(FileName(i % 7, i), contents.back());
    }
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    ASSERT_EQ(collector.m_arrFiles.size(), contents.size());
    const std::vector<reference::ReferenceFile> files = reference::ReadReferenceFiles(collector.m_arrFiles);

    int compared = 0;
    int withRows = 0;
    for (int round = 0; round < 10; ++round) {
        const std::string needle = generator.Needle(contents[static_cast<std::size_t>(round * 19) % contents.size()]);
        for (bool matchCase : {false, true}) {
            for (bool wholeWord : {false, true}) {
                const std::vector<std::string> expected = reference::ReferenceRows(files, {needle, matchCase, wholeWord});
                RecordingSink sink;
                const bool ran = RunSearch(SearchRequest{needle, dir.Path(), "*", matchCase, wholeWord}, sink);
                if (needle.substr(0, needle.find('\0')).empty()) {
                    EXPECT_FALSE(ran);
                    continue;
                }
                ASSERT_TRUE(ran);
                ASSERT_EQ(sink.rows.size(), expected.size()) << "needle \"" << test::Readable(needle) << "\"" << matchCase << wholeWord;
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(test::Readable(sink.rows[i]), test::Readable(expected[i])) << "needle \"" << test::Readable(needle) << "\"";
                ++compared;
                withRows += expected.empty() ? 0 : 1;
            }
        }
    }
    EXPECT_GE(compared, 40);
    EXPECT_GE(withRows, compared / 2);  // the needles are taken from the text: most runs find something
}

TEST(Oracle, WholeWordNeedlesTakenFromTheWordsOfTheText)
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
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    const std::vector<reference::ReferenceFile> files = reference::ReadReferenceFiles(collector.m_arrFiles);
    for (std::size_t w = 0; w < words.size(); w += 37) {
        for (bool matchCase : {false, true}) {
            const auto expected = reference::ReferenceRows(files, {words[w], matchCase, true});
            RecordingSink sink;
            ASSERT_TRUE(RunSearch(SearchRequest{words[w], dir.Path(), "*", matchCase, true}, sink));
            ASSERT_EQ(sink.rows, expected) << "word \"" << test::Readable(words[w]) << "\"";
        }
    }
}

}  // namespace
}  // namespace pelkin
