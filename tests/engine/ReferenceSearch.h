#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::test {

// The reading and matching rules written the plain way, on whole files in memory:
// the oracle the engine is compared with.

// Text-mode translation: CR LF -> LF, any other CR kept, 0x1A ends the text.
std::string TranslateText(std::string_view raw);

// Cuts translated text into pieces: up to and including the next LF, at most `limit` bytes.
std::vector<std::string> CutPieces(std::string_view text, std::size_t limit);

// Lower-cases UTF-8 character by character; bytes outside well-formed characters stay.
std::string ReferenceFold(std::string_view text);

bool ReferenceContainsText(std::string_view line, std::string_view findText, bool matchCase);
bool ReferenceContainsWord(std::string_view line, std::string_view findText, bool matchCase);

// One file as the rules read it: its lines (pieces up to their first NUL), or not opened.
struct ReferenceFile {
    std::string path;
    bool opened = false;
    std::vector<std::string> lines;
};

// Reads the files from disk.
std::vector<ReferenceFile> ReadReferenceFiles(const std::vector<std::string>& paths);

// The rows a search over these files must give, in order.
std::vector<std::string> ReferenceRows(const std::vector<ReferenceFile>& files, std::string_view findText,
                                       bool matchCase, bool wholeWord);
std::vector<std::string> ReferenceRows(const std::vector<std::string>& paths, std::string_view findText,
                                       bool matchCase, bool wholeWord);

}  // namespace pelkin::test
