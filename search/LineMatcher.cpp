/*
 * Tests lines against a find text that the constructor folds once. Matches then takes one of three
 * paths: a direct ASCII scan that needs no folded copy of the line, a substring search that
 * accepts hits only at character starts, or a word-by-word comparison. The last two work on the
 * folded line when case is ignored. The free functions cut both texts at their first NUL and build
 * a matcher for each call.
 */
#include "search/LineMatcher.h"

#include "search/CaseFold.h"
#include "search/UpToNul.h"
#include "search/Utf8.h"

namespace pelkin {

namespace {

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // and pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Whether `text` is `lower` (lower-case ASCII) with ASCII letters in either case.
bool EqualIgnoringAsciiCase(std::string_view text, std::string_view lower)
{
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i])
            return false;
    }
    return true;
}

}  // namespace

LineMatcher::LineMatcher(std::string_view findText, bool matchCase, bool wholeWord)
    : m_bMatchCase(matchCase), m_bWholeWord(wholeWord)
{
    if (matchCase)
        m_strNeedle.assign(findText);
    else
        FoldCase(findText, m_strNeedle);
    // An empty needle must stay off the ASCII path, which reads its first character.
    m_bAsciiNeedle = !matchCase && !wholeWord && !m_strNeedle.empty() && IsAscii(m_strNeedle);
    m_bNeedleHasIK = m_strNeedle.find_first_of("ik") != std::string::npos;
}

bool LineMatcher::Matches(std::string_view line)
{
    // Folding keeps spaces and line feeds where they are, so words of the folded line
    // are the folded words of the line.
    if (m_bAsciiNeedle && (!m_bNeedleHasIK || IsAscii(line)))
        return ContainsIgnoringAsciiCase(line);
    std::string_view haystack = line;
    if (!m_bMatchCase) {
        // The folded copy is a member overwritten by each call, so threads must not share a
        // matcher.
        FoldCase(line, m_strFolded);
        haystack = m_strFolded;
    }
    return m_bWholeWord ? HasWord(haystack) : ContainsAtBoundary(haystack);
}

bool LineMatcher::ContainsIgnoringAsciiCase(std::string_view line) const
{
    const std::size_t length = m_strNeedle.size();
    if (length > line.size())
        return false;
    const char first = m_strNeedle[0];
    const char otherCase = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    const std::string_view rest = std::string_view(m_strNeedle).substr(1);
    // The length check above keeps this from wrapping. For needle "ab" in "xAb" it is 1, and at 1
    // 'A' equals otherCase, leaving "b" to compare; stopping there also guarantees enough bytes
    // for the rest.
    const std::size_t last = line.size() - length;
    for (std::size_t at = 0; at <= last; ++at) {
        if ((line[at] == first || line[at] == otherCase) && EqualIgnoringAsciiCase(line.substr(at + 1), rest))
            return true;
    }
    return false;
}

bool LineMatcher::ContainsAtBoundary(std::string_view haystack) const
{
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = haystack.find(m_strNeedle, from);
        if (hit == std::string_view::npos)
            return false;
        if (IsCharacterStart(haystack, hit))
            return true;
        // Moves on by one byte, not by the needle's length, so that a match overlapping the
        // rejected hit is still found.
        from = hit + 1;
    }
}

bool LineMatcher::HasWord(std::string_view haystack) const
{
    if (!haystack.empty() && haystack.back() == '\n')
        haystack.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        const std::size_t space = haystack.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? haystack.size() : space;
        if (haystack.substr(start, end - start) == m_strNeedle)
            return true;
        if (space == std::string_view::npos)
            return false;
        // After a trailing space, start equals the size; substr allows that and gives the empty
        // last word.
        start = space + 1;
    }
}

bool MatchLine(std::string_view line, std::string_view findText, bool matchCase, bool wholeWord)
{
    return LineMatcher(UpToNul(findText), matchCase, wholeWord).Matches(UpToNul(line));
}

bool ContainsText(std::string_view line, std::string_view findText, bool matchCase)
{
    return MatchLine(line, findText, matchCase, false);
}

bool ContainsWord(std::string_view line, std::string_view findText, bool matchCase)
{
    return MatchLine(line, findText, matchCase, true);
}

}  // namespace pelkin
