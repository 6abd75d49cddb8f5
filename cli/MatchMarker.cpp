/*
 * Turns one line into the byte spans its matches cover. Whole-word mode hands each space-separated
 * piece of the original line to the matcher. Otherwise the line is folded into a buffer beside a
 * map of byte origins, the needle is sought there, and hits are mapped back, since folding can
 * change a character's length.
 */
#include "cli/MatchMarker.h"

#include "search/CaseFold.h"
#include "search/Utf8.h"

namespace pelkin {

MatchMarker::MatchMarker(std::string_view findText, bool matchCase, bool wholeWord)
    : m_word(findText, matchCase, true), m_bMatchCase(matchCase), m_bWholeWord(wholeWord)
{
}

const std::vector<MatchMarker::Span>& MatchMarker::Find(std::string_view line)
{
    m_spans.clear();
    // An empty needle would be found at 0 forever, as FindText advances by its size.
    if (m_word.Needle().empty())
        return m_spans;
    if (m_bWholeWord) {
        FindWords(line);
    } else {
        Prepare(line);
        FindText();
    }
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
        // Length 0 means a single byte is taken as it stands, with only A to Z folded when case is
        // ignored.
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
    // Lets InLine map a match ending at the last byte: a 3-byte Kelvin sign after "a" folds to
    // "ak" with origins 0, 1, 4, so "k" gives [1, 4).
    m_origin.push_back(line.size());
}

void MatchMarker::FindText()
{
    const std::string& needle = m_word.Needle();
    std::size_t from = 0;
    while (true) {
        const std::size_t hit = m_strFolded.find(needle, from);
        if (hit == std::string::npos)
            return;
        if (!IsCharacterStart(m_strFolded, hit)) {
            from = hit + 1;
            continue;
        }
        m_spans.push_back(InLine(hit, hit + needle.size()));
        // Resuming past the hit prevents overlaps: "aa" in "aaa" gives only [0, 2).
        from = hit + needle.size();
    }
}

void MatchMarker::FindWords(std::string_view line)
{
    // Folding keeps spaces where they are, so a word alone is the search's test of it.
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        if (end > start && m_word.Matches(line.substr(start, end - start))) {
            const bool lineFeed = end == line.size() && line.back() == '\n';  // it belongs to no word
            m_spans.push_back(Span{start, lineFeed ? end - 1 : end});
        }
        // Without a further space this passes line.size() and ends the loop.
        start = end + 1;
    }
}

MatchMarker::Span MatchMarker::InLine(std::size_t begin, std::size_t end) const
{
    // The end of the character the last byte comes from: the next byte from another.
    std::size_t next = end;
    // Needs begin < end, because it reads end - 1.
    while (next < m_strFolded.size() && m_origin[next] == m_origin[end - 1])
        ++next;
    return Span{m_origin[begin], m_origin[next]};
}

}  // namespace pelkin
