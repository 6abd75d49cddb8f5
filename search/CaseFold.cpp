#include "search/CaseFold.h"

#include <algorithm>
#include <cstring>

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
    // No lower-case form is longer than one and a half times its character (checked
    // when the table is generated), so this size always suffices.
    folded.resize(text.size() + text.size() / 2 + 4);
    char* out = folded.data();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            *out++ = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : static_cast<char>(byte);
            ++pos;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, pos, codePoint);
        if (length == 0) {
            *out++ = static_cast<char>(byte);
            ++pos;
            continue;
        }
        const char32_t lower = SimpleLowerCase(codePoint);
        if (lower == codePoint) {
            std::memcpy(out, text.data() + pos, length);
            out += length;
        } else {
            out = EncodeUtf8(lower, out);
        }
        pos += length;
    }
    folded.resize(static_cast<std::size_t>(out - folded.data()));
}

}  // namespace pelkin
