#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace pelkin::churn {

// A tree of FOLDERS folders of FILES files each, whose lines are LINE_SIZE bytes long
// and carry a checksum of their content: a row whose text is not such a line, whole
// and with its line feed, was made of bytes that never formed a line of the file. A
// page of the system holds whole lines, so a file that its writers change a page at a
// time never ends inside a line.
class ChurnTree {
public:
    static constexpr int FOLDERS = 24;
    static constexpr int FILES = 40;
    static constexpr std::size_t LINE_SIZE = 64;
    static constexpr std::size_t MOST_LINES = 6000;  // a file of several of a search's reads
    static constexpr const char* FIND_TEXT = "needle";
    static constexpr int NUMBERED_LINES = 1024;

    explicit ChurnTree(std::string root) : m_strRoot(std::move(root)) {}

    const std::string& Root() const { return m_strRoot; }
    std::string Folder(int folder) const;
    std::string File(int folder, int file) const;
    // A file of NUMBERED_LINES lines, line N carrying N: every version of it holds
    // line N in its place, so a row of it numbered otherwise was miscounted.
    std::string NumberedFile() const;

    // Makes every folder and file, each file with some lines.
    void Make(std::mt19937& random) const;

    // `count` lines, each with the find text, a random number and its checksum.
    static std::string Lines(std::size_t count, std::mt19937& random);
    // Whether `text` is one whole line as Lines makes them.
    static bool IsWholeLine(std::string_view text);
    // What NumberedFile holds: whole lines as Lines makes them, line N carrying N.
    static std::string NumberedLines();
    // The number a whole line of NumberedLines carries, 0 for any other text.
    static long NumberIn(std::string_view line);

private:
    std::string m_strRoot;
};

}  // namespace pelkin::churn
