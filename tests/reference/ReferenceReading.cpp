/*
 * Turns raw file bytes into the rows a search must give. ReadReferenceFiles loads the bytes, then
 * ReferenceRows walks the files in order and hands each opened one to ReferenceFileRows, which
 * cuts it into lines, tests each line and formats the matches. Within a file the order matters:
 * translation, then cutting, then dropping what follows a NUL, since piece numbers depend on the
 * translated bytes. Apart from the locale handle kept by LibcFoldCodePoint, the functions share no
 * state.
 */
#include "tests/reference/ReferenceReading.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace pelkin::reference {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 if there is none.
size_t WellFormedLength(std::string_view text, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // The bounds test comes first, so a sequence cut off by the end of text yields 0 without
    // reading past it.
    auto cont = [&](size_t k, unsigned lo, unsigned hi) {
        return k < text.size() && at(k) >= lo && at(k) <= hi;
    };
    unsigned b = at(i);
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return cont(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0 a second byte below A0 would spell a value under 0x800; after ED one above 9F
        // would give a surrogate, D800 to DFFF.
        unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
        unsigned hi = b == 0xED ? 0x9F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 90 starts at 0x10000 and F4 8F ends at 0x10FFFF, the last code point.
        unsigned lo = b == 0xF0 ? 0x90 : 0x80;
        unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Takes one whole sequence as measured by WellFormedLength and checks nothing itself. C3 A9 gives
// (0x03 << 6) | 0x29 = 0xE9.
char32_t Decode(std::string_view seq)
{
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(seq[k])); };
    switch (seq.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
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

// n spaces give n + 1 tokens, so leading, trailing and doubled spaces make empty ones, and an
// empty line gives one empty token. The tokens are views into line, whose bytes must outlive them.
std::vector<std::string_view> SpaceTokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            tokens.push_back(line.substr(start));
            return tokens;
        }
        tokens.push_back(line.substr(start, space - start));
        start = space + 1;
    }
}

std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

}  // namespace

char32_t LibcFoldCodePoint(char32_t c)
{
    // Made on the first call and kept for the rest of the run. If it cannot be made, only A to Z
    // fold.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

std::string TranslateTextMode(std::string_view raw)
{
    // Plain pointers rather than string calls per byte: unoptimised test builds
    // translate many megabytes.
    std::string out(raw.size(), '\0');
    char* to = out.data();
    const char* const end = raw.data() + raw.size();
    for (const char* from = raw.data(); from < end; ++from) {
        if (*from == '\x1A')
            break;
        // Drops only the CR; the LF is copied on the next round, so CR CR LF becomes CR LF. A CR
        // as the last byte stays.
        if (*from == '\r' && from + 1 < end && from[1] == '\n')
            continue;
        *to++ = *from;
    }
    // Cuts off the unused zero bytes, which would otherwise count as NULs in the text.
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

// limit must be at least 1: an empty window would leave pos where it is and the loop would not
// end. The LF counts towards limit.
std::vector<std::string> CutPieces(std::string_view translated, size_t limit)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < translated.size()) {
        std::string_view window = translated.substr(pos, limit);
        size_t lf = window.find('\n');
        size_t length = lf == std::string_view::npos ? window.size() : lf + 1;
        pieces.emplace_back(window.substr(0, length));
        pos += length;
    }
    return pieces;
}

std::vector<std::string> ReferenceLines(std::string_view raw, size_t limit)
{
    std::vector<std::string> lines = CutPieces(TranslateTextMode(raw), limit);
    // Trimming after the cut keeps a NUL from hiding later lines: a, NUL, b, LF, c gives "a" and
    // "c", still numbered 1 and 2.
    for (std::string& line : lines)
        line.resize(UpToNul(line).size());
    return lines;
}

std::vector<size_t> CharacterStarts(std::string_view text)
{
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < text.size()) {
        starts.push_back(i);
        size_t len = WellFormedLength(text, i);
        i += len == 0 ? 1 : len;
    }
    return starts;
}

// The result can differ in length from text: U+212A takes three bytes and its lower case k only
// one, so offsets in one do not fit the other.
std::string FoldText(std::string_view text, FoldCodePoint fold)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {  // the common case, without decoding
            Encode(fold(static_cast<unsigned char>(text[i])), out);
            ++i;
            continue;
        }
        size_t len = WellFormedLength(text, i);
        if (len == 0) {
            out += text[i];
            ++i;
            continue;
        }
        Encode(fold(Decode(text.substr(i, len))), out);
        i += len;
    }
    return out;
}

bool ReferenceContainsText(std::string_view line, std::string_view findText, bool matchCase,
                           FoldCodePoint fold)
{
    line = UpToNul(line);
    findText = UpToNul(findText);
    std::string foldedLine;
    std::string foldedFind;
    if (!matchCase) {
        // The folded strings live outside this block because line and findText become views of
        // them.
        foldedLine = FoldText(line, fold);
        foldedFind = FoldText(findText, fold);
        line = foldedLine;
        findText = foldedFind;
    }
    // Every place the bytes occur, until one starts a character.
    std::vector<size_t> starts;  // found at the first occurrence
    // Steps on by one byte, so overlapping occurrences are tried too. Only the start of an
    // occurrence is checked, not its end.
    for (size_t at = line.find(findText); at != std::string_view::npos; at = line.find(findText, at + 1)) {
        if (starts.empty())
            starts = CharacterStarts(line);
        if (std::binary_search(starts.begin(), starts.end(), at))
            return true;
    }
    // Reached with an empty findText only when line is empty too, as CharacterStarts then gives no
    // offset 0 to find.
    return findText.empty();
}

bool ReferenceContainsWord(std::string_view line, std::string_view findText, bool matchCase,
                           FoldCodePoint fold, bool finalLineFeedInWord)
{
    line = UpToNul(line);
    findText = UpToNul(findText);
    if (!finalLineFeedInWord && !line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    std::string foldedFind = matchCase ? std::string(findText) : FoldText(findText, fold);
    for (std::string_view token : SpaceTokens(line)) {
        if (matchCase ? token == findText : FoldText(token, fold) == foldedFind)
            return true;
    }
    return false;
}

std::string ReferenceOpenFailedRow(const std::string& path)
{
    return "Could not open file " + path;
}

// Nothing is escaped: a path holding 0x01 can be told from the other fields only by its length, as
// in ReferenceFieldsGivenFirst.
std::string ReferenceMatchRow(const std::string& path, int lineNumber, std::string_view line)
{
    std::string row = path;
    row += '\x01';
    row += std::to_string(lineNumber);
    row += '\x01';
    row += line;
    return row;
}

std::vector<std::string> ReferenceFileRows(const std::string& path, std::string_view raw,
                                           const ReferenceQuery& query)
{
    std::vector<std::string> rows;
    std::vector<std::string> lines = ReferenceLines(raw);
    // Lines without a match still use up a number, and a line longer than the limit uses several.
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        bool match = query.wholeWord
                         ? ReferenceContainsWord(line, query.findText, query.matchCase, query.fold,
                                                 query.finalLineFeedInWord)
                         : ReferenceContainsText(line, query.findText, query.matchCase, query.fold);
        if (match)
            rows.push_back(ReferenceMatchRow(path, static_cast<int>(k + 1), line));
    }
    return rows;
}

std::vector<ReferenceFile> ReadReferenceFiles(const std::vector<std::string>& paths)
{
    std::vector<ReferenceFile> files;
    for (const std::string& path : paths) {
        ReferenceFile& file = files.emplace_back();
        file.path = path;
        // Binary mode leaves CR LF and 0x1A for TranslateTextMode to handle on every platform.
        std::ifstream in(path, std::ios::binary);
        file.opened = static_cast<bool>(in);
        if (file.opened) {
            std::ostringstream bytes;
            // An empty file sets the fail bit on bytes, not on in, so it ends as opened with empty
            // raw.
            bytes << in.rdbuf();
            file.raw = std::move(bytes).str();
        }
    }
    return files;
}

std::vector<std::string> ReferenceRows(const std::vector<ReferenceFile>& files, const ReferenceQuery& query)
{
    std::vector<std::string> rows;
    for (const ReferenceFile& file : files) {
        if (!file.opened) {
            rows.push_back(ReferenceOpenFailedRow(file.path));
            continue;
        }
        std::vector<std::string> fileRows = ReferenceFileRows(file.path, file.raw, query);
        rows.insert(rows.end(), fileRows.begin(), fileRows.end());
    }
    return rows;
}

}  // namespace pelkin::reference
