/*
 * Works out by plain string operations which rows a search over the given files must produce. Raw
 * bytes pass through TranslateText and CutPieces, each piece is cut at its first NUL, and what
 * remains is kept as one line of a ReferenceFile. ReferenceRows then puts the lines to one of the
 * two matchers and reports hits under the piece's number, counted from 1. The matchers cut line
 * and find text at NUL before folding, so bytes behind a NUL cannot influence a match.
 */
#include "tests/engine/ReferenceSearch.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "search/CaseFold.h"

namespace pelkin::test {

std::string TranslateText(std::string_view raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1A')
            break;
        // Only a CR right before an LF goes, so CR CR LF becomes CR LF. The length test keeps a CR
        // that is the last byte.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return text;
}

std::vector<std::string> CutPieces(std::string_view text, std::size_t limit)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        // The limit must be at least 1, or start would stand still. An LF just beyond the limit
        // forms its own piece: with limit 3, "abc\n" gives "abc" and "\n".
        while (end < text.size() && end - start < limit) {
            ++end;
            if (text[end - 1] == '\n')
                break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

namespace {

// Characters of a text as [start, length) pairs: a well-formed UTF-8 sequence, or one byte.
struct Character {
    std::size_t start;
    std::size_t length;
    char32_t value;  // for a well-formed sequence
    bool valid;
};

std::vector<Character> Characters(std::string_view text)
{
    std::vector<Character> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Zero marks a byte that cannot lead: 0x80 to 0xBF and 0xF8 upwards. 0xC0 and 0xC1 pass as
        // two-byte leads here and fail the shortest-form test below.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        // Shortest form only, no surrogates, nothing past U+10FFFF.
        static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && length > 1)
            valid = value >= kMinimum[length] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (valid) {
            out.push_back({i, length, value, true});
            i += length;
        } else {
            // Advancing by a single byte lets a good character right after a broken one be found:
            // E2 41 gives an invalid E2, then A.
            out.push_back({i, 1, lead, false});
            ++i;
        }
    }
    return out;
}

void Encode(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string UpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace

std::string ReferenceFold(std::string_view text)
{
    std::string out;
    for (const Character& c : Characters(text)) {
        if (c.valid)
            Encode(SimpleLowerCase(c.value), out);
        else
            out += text[c.start];
    }
    return out;
}

bool ReferenceContainsText(std::string_view line, std::string_view findText, bool matchCase)
{
    const std::string haystack = matchCase ? UpToNul(line) : ReferenceFold(UpToNul(line));
    const std::string needle = matchCase ? UpToNul(findText) : ReferenceFold(UpToNul(findText));
    // Only character starts are tried, so a needle of the lone byte A9 is not found inside C3 A9.
    for (const Character& c : Characters(haystack)) {
        if (haystack.compare(c.start, needle.size(), needle) == 0)
            return true;
    }
    // An empty needle gets here only when the haystack is empty too, and that counts as a match.
    return needle.empty();
}

bool ReferenceContainsWord(std::string_view line, std::string_view findText, bool matchCase)
{
    std::string text = UpToNul(line);
    // Without this the last token would keep the line feed, and "foo\n" would not equal "foo".
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::string needle = matchCase ? UpToNul(findText) : ReferenceFold(UpToNul(findText));
    std::vector<std::string> tokens(1);
    for (char c : text) {
        // Only a space separates tokens. Two in a row leave an empty token between them, which an
        // empty needle equals.
        if (c == ' ')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    for (const std::string& token : tokens) {
        if ((matchCase ? token : ReferenceFold(token)) == needle)
            return true;
    }
    return false;
}

std::vector<ReferenceFile> ReadReferenceFiles(const std::vector<std::string>& paths)
{
    std::vector<ReferenceFile> files;
    for (const std::string& path : paths) {
        ReferenceFile& file = files.emplace_back();
        file.path = path;
        std::ifstream in(path, std::ios::binary);
        file.opened = static_cast<bool>(in);
        if (!file.opened)
            continue;
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // NULs are cut after the pieces are made, so hidden bytes still count towards the 2047 and
        // a hidden line feed still ends a piece.
        for (const std::string& piece : CutPieces(TranslateText(raw), 2047))
            file.lines.push_back(UpToNul(piece));
    }
    return files;
}

std::vector<std::string> ReferenceRows(const std::vector<ReferenceFile>& files, std::string_view findText,
                                       bool matchCase, bool wholeWord)
{
    std::vector<std::string> rows;
    for (const ReferenceFile& file : files) {
        if (!file.opened) {
            rows.push_back("Could not open file " + file.path);
            continue;
        }
        for (std::size_t n = 0; n < file.lines.size(); ++n) {
            const std::string& line = file.lines[n];
            const bool match = wholeWord ? ReferenceContainsWord(line, findText, matchCase)
                                         : ReferenceContainsText(line, findText, matchCase);
            if (match)
                rows.push_back(file.path + "\x01" + std::to_string(n + 1) + "\x01" + line);
        }
    }
    return rows;
}

// Reads the files anew on each call; the other overload lets one reading serve many find texts.
std::vector<std::string> ReferenceRows(const std::vector<std::string>& paths, std::string_view findText,
                                       bool matchCase, bool wholeWord)
{
    return ReferenceRows(ReadReferenceFiles(paths), findText, matchCase, wholeWord);
}

}  // namespace pelkin::test
