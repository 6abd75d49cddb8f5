#include "search/CaseFold.h"

#include <algorithm>

#include "search/CaseFoldTable.h"
#include "search/Utf8.h"

namespace pelkin {

char32_t SimpleLowerCase(char32_t codePoint)
{
    if (codePoint < 0x80)
        return (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + 32 : codePoint;
    const CaseFoldRun* begin = kCaseFoldRuns;
    const CaseFoldRun* end = kCaseFoldRuns + kCaseFoldRunCount;
    // The last run that starts at or before the code point.
    const CaseFoldRun* run = std::upper_bound(begin, end, codePoint,
        [](char32_t value, const CaseFoldRun& r) { return value < r.first; });
    if (run == begin)
        return codePoint;
    --run;
    if (codePoint > run->last || (codePoint - run->first) % run->stride != 0)
        return codePoint;
    return static_cast<char32_t>(static_cast<std::int64_t>(codePoint) + run->delta);
}

void FoldCase(std::string_view text, std::string& folded)
{
    folded.clear();
    // A lower-case form is at most 3 bytes for a 2-byte character, so 3/2 of the input suffices.
    folded.reserve(text.size() + text.size() / 2 + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            folded += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : static_cast<char>(byte);
            ++pos;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, pos, codePoint);
        if (length == 0) {
            folded += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const char32_t lower = SimpleLowerCase(codePoint);
        if (lower == codePoint)
            folded.append(text.substr(pos, length));
        else
            AppendUtf8(folded, lower);
        pos += length;
    }
}

}  // namespace pelkin
