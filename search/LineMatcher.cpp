#include "search/LineMatcher.h"

#include "search/CaseFold.h"
#include "search/UpToNul.h"
#include "search/Utf8.h"

namespace pelkin {

LineMatcher::LineMatcher(std::string_view findText, bool matchCase, bool wholeWord)
    : m_bMatchCase(matchCase), m_bWholeWord(wholeWord)
{
    findText = UpToNul(findText);
    if (matchCase)
        m_strNeedle.assign(findText);
    else
        FoldCase(findText, m_strNeedle);
}

bool LineMatcher::Matches(std::string_view line)
{
    // Folding keeps spaces and line feeds where they are, so words of the folded line
    // are the folded words of the line.
    std::string_view haystack = line;
    if (!m_bMatchCase) {
        FoldCase(line, m_strFolded);
        haystack = m_strFolded;
    }
    return m_bWholeWord ? HasWord(haystack) : ContainsAtBoundary(haystack);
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
        start = space + 1;
    }
}

bool MatchLine(std::string_view line, std::string_view findText, bool matchCase, bool wholeWord)
{
    return LineMatcher(findText, matchCase, wholeWord).Matches(UpToNul(line));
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
