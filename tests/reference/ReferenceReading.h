#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::reference {

// Plain, slow oracle of how files' bytes become rows, written straight from
// the reading and matching rules, independent of the engine's code; the
// engine's oracle tests, the fuzz targets and the hostile-tree tests compare
// the engine with it.

// Maps one Unicode code point to its simple lower case.
using FoldCodePoint = char32_t (*)(char32_t);

// Simple lower case from the C library's UTF-8 locale (towlower_l).
char32_t LibcFoldCodePoint(char32_t c);

// Text-mode translation: CR LF -> LF, a lone CR stays, 0x1A ends the text,
// every other byte (NUL included) stays.
std::string TranslateTextMode(std::string_view raw);

// Cuts translated text into pieces: up to and including the next LF, at most
// limit bytes (2047 in a search), the rest at the end. Piece k (from 0) is
// line number k + 1.
std::vector<std::string> CutPieces(std::string_view translated, size_t limit = 2047);

// The lines the matcher sees in a file of raw bytes: its pieces (translated, then
// cut at limit bytes), each up to its first NUL. Line k (from 0) is number k + 1.
std::vector<std::string> ReferenceLines(std::string_view raw, size_t limit = 2047);

// Start offsets of the characters of text: a well-formed UTF-8 sequence is
// one character, every other byte a character of its own.
std::vector<size_t> CharacterStarts(std::string_view text);

// Lower-cases every well-formed character by fold; other bytes stay.
std::string FoldText(std::string_view text, FoldCodePoint fold = LibcFoldCodePoint);

// Substring test: findText occurs in line starting at a character boundary
// (of the folded line when matchCase is off). A NUL ends both line and findText.
bool ReferenceContainsText(std::string_view line, std::string_view findText, bool matchCase,
                           FoldCodePoint fold = LibcFoldCodePoint);

// Whole-word test: some space-separated token of line equals findText, exactly
// or after folding both. With finalLineFeedInWord the line feed ending the line
// stays in the last token (so that word never matches); without it, as the
// engine does, that one line feed is set aside first. A NUL ends both line and findText.
bool ReferenceContainsWord(std::string_view line, std::string_view findText, bool matchCase,
                           FoldCodePoint fold = LibcFoldCodePoint, bool finalLineFeedInWord = false);

// Inputs of the oracle for one file.
struct ReferenceQuery {
    std::string findText;
    bool matchCase = false;
    bool wholeWord = false;
    FoldCodePoint fold = LibcFoldCodePoint;
    bool finalLineFeedInWord = false;
};

// The rows that a search makes of one readable file at path holding raw.
std::vector<std::string> ReferenceFileRows(const std::string& path, std::string_view raw,
                                           const ReferenceQuery& query);

// The row of a file that cannot be opened.
std::string ReferenceOpenFailedRow(const std::string& path);

// The row of a matching piece.
std::string ReferenceMatchRow(const std::string& path, int lineNumber, std::string_view line);

// One file as read from disk for the oracle: its bytes, or not opened.
struct ReferenceFile {
    std::string path;
    bool opened = false;
    std::string raw;
};

// Reads the files from disk, in the order given.
std::vector<ReferenceFile> ReadReferenceFiles(const std::vector<std::string>& paths);

// The rows a search over these files must give, in order: a file that could
// not be opened gives its one failure row.
std::vector<std::string> ReferenceRows(const std::vector<ReferenceFile>& files, const ReferenceQuery& query);

}  // namespace pelkin::reference
