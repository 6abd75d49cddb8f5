#pragma once

#include <string>
#include <string_view>

namespace pelkin {

// Whether one line matches a find text. The find text ends at its first NUL byte, and
// so does the line. Letters are compared in UTF-8, case-folded by Unicode's simple
// lower-case mapping unless `matchCase` is set; a match starts on a character boundary.

// ContainsWord when `wholeWord` is set, else ContainsText.
bool MatchLine(std::string_view line, std::string_view findText, bool matchCase, bool wholeWord);

// True when the find text occurs in the line, starting at a character boundary.
bool ContainsText(std::string_view line, std::string_view findText, bool matchCase);

// True when the find text equals one of the line's words. Words are what lies between
// spaces (0x20) only: leading, trailing and doubled spaces make empty words; tabs and
// punctuation stay inside words. A line feed that ends the line belongs to no word.
// A find text that holds a space never matches.
bool ContainsWord(std::string_view line, std::string_view findText, bool matchCase);

// MatchLine prepared once for many lines: the find text is folded once, and the line
// is folded into a buffer that is reused, so matching allocates nothing once that
// buffer has grown to the longest line.
class LineMatcher {
public:
    // `findText` is taken as it is: a search hands it over cut at its first NUL
    // (AsSearched), and a text from the command line holds none.
    LineMatcher(std::string_view findText, bool matchCase, bool wholeWord);

    // MatchLine(line, findText, matchCase, wholeWord) for a line that holds no NUL.
    bool Matches(std::string_view line);

    // The find text as lines are compared with it: folded unless case must match.
    const std::string& Needle() const { return m_strNeedle; }

private:
    bool ContainsAtBoundary(std::string_view haystack) const;
    bool ContainsIgnoringAsciiCase(std::string_view line) const;
    bool HasWord(std::string_view haystack) const;

    std::string m_strNeedle;  // the find text, folded unless case must match
    bool m_bMatchCase;
    bool m_bWholeWord;
    // Case ignored and the folded find text all ASCII: a line matches exactly when it
    // holds the find text with ASCII letters in either case, folded or not, unless
    // the find text holds 'i' or 'k' and the line a character that folds to them
    // (U+0130, U+212A). ASCII bytes start characters, so any place counts.
    bool m_bAsciiNeedle = false;
    bool m_bNeedleHasIK = false;
    std::string m_strFolded;  // the folded line
};

}  // namespace pelkin
