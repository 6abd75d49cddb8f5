#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/LineMatcher.h"

namespace pelkin {

// Finds where a matching line holds the find text, by the search's own rules, so
// that the matches can be marked: letters folded by Unicode's simple lower-case
// mapping unless case must match, a match starting on a character boundary, and with
// `wholeWord` every word between spaces that equals the find text. Occurrences are
// taken left to right and do not overlap.
class MatchMarker {
public:
    // A byte range [begin, end) of the line; a match that ends inside a character
    // takes the whole character.
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    MatchMarker(std::string_view findText, bool matchCase, bool wholeWord);

    // The matches in `line` (which holds no NUL), valid until the next call.
    const std::vector<Span>& Find(std::string_view line);

private:
    // The line as matched (m_strFolded, folded or not), with the start in the line of
    // the character each of its bytes comes from (m_origin, one entry more: the end).
    void Prepare(std::string_view line);
    void FindText();
    // Each word of the line that the search's whole-word test takes.
    void FindWords(std::string_view line);
    // The span of the line that folded bytes [begin, end) come from.
    Span InLine(std::size_t begin, std::size_t end) const;

    LineMatcher m_word;  // whole words, and the find text as compared
    bool m_bMatchCase;
    bool m_bWholeWord;
    std::string m_strFolded;
    std::vector<std::size_t> m_origin;
    std::vector<Span> m_spans;
};

}  // namespace pelkin
