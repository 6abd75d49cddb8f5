#include "cli/MatchMarker.h"

#include "search/CaseFold.h"
#include "search/UpToNul.h"
#include "search/Utf8.h"

namespace pelkin {

MatchMarker::MatchMarker(std::string_view findText, bool matchCase, bool wholeWord)
    : m_bMatchCase(matchCase), m_bWholeWord(wholeWord)
{
    findText = UpToNul(findText);
    if (matchCase)
        m_strNeedle.assign(findText);
    else
        FoldCase(findText, m_strNeedle);
}

const std::vector<MatchMarker::Span>& MatchMarker::Find(std::string_view line)
{
    m_spans.clear();
    if (m_strNeedle.empty())
        return m_spans;
    Prepare(line);
    if (m_bWholeWord)
        FindWords();
    else
        FindText();
    return m_spans;
}

// Folds as FoldCase does, one character at a time, noting where each came from.
void MatchMarker::Prepare(std::string_view line)
{
    m_strFolded.clear();
    m_origin.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        char32_t codePoint = 0;
        const std::size_t length = m_bMatchCase ? 0 : DecodeUtf8(line, pos, codePoint);
        if (length == 0) {
            const char byte = line[pos];
            m_strFolded += m_bMatchCase || byte < 'A' || byte > 'Z' ? byte : static_cast<char>(byte + 32);
            m_origin.push_back(pos++);
            continue;
        }
        char encoded[4];
        char* end = EncodeUtf8(SimpleLowerCase(codePoint), encoded);
        m_strFolded.append(encoded, static_cast<std::size_t>(end - encoded));
        m_origin.insert(m_origin.end(), static_cast<std::size_t>(end - encoded), pos);
        pos += length;
    }
    m_origin.push_back(line.size());
}

void MatchMarker::FindText()
{
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = m_strFolded.find(m_strNeedle, from);
        if (hit == std::string::npos)
            return;
        if (!IsCharacterStart(m_strFolded, hit)) {
            from = hit + 1;
            continue;
        }
        m_spans.push_back(InLine(hit, hit + m_strNeedle.size()));
        from = hit + m_strNeedle.size();
    }
}

void MatchMarker::FindWords()
{
    std::string_view haystack = m_strFolded;
    if (!haystack.empty() && haystack.back() == '\n')
        haystack.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        const std::size_t space = haystack.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? haystack.size() : space;
        if (haystack.substr(start, end - start) == m_strNeedle)
            m_spans.push_back(InLine(start, end));
        if (space == std::string_view::npos)
            return;
        start = space + 1;
    }
}

MatchMarker::Span MatchMarker::InLine(std::size_t begin, std::size_t end) const
{
    // The end of the character the last byte comes from: the next byte from another.
    std::size_t next = end;
    while (next < m_strFolded.size() && m_origin[next] == m_origin[end - 1])
        ++next;
    return Span{m_origin[begin], m_origin[next]};
}

}  // namespace pelkin
