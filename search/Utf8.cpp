/*
 * Decodes and encodes single UTF-8 sequences and tells where characters start, with no state kept
 * between calls. The decoder is the one judge of what is well-formed: the boundary test looks back
 * for a lead byte and asks the decoder how far its sequence reaches, so the two agree on where
 * characters lie. The encoder stands apart and takes its code point as valid.
 */
#include "search/Utf8.h"

namespace pelkin {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t left = text.size() - pos;
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms; a lone
    // continuation byte also ends up at the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so p[1] is read only when it lies inside the text.
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    // Keeps the payload bits of the lead: for E2 82 AC the mask is 0xFF >> 4 = 0x0F, so the value
    // goes 2, 0x82, 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    codePoint = value;
    return length;
}

bool IsCharacterStart(std::string_view text, std::size_t pos)
{
    if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos])))
        return true;
    // A continuation byte is inside a character exactly when the nearest lead byte
    // before it (at most three back) starts a well-formed sequence that reaches it.
    const std::size_t stop = pos >= 3 ? pos - 3 : 0;
    for (std::size_t j = pos; j-- > stop;) {
        if (IsContinuation(static_cast<unsigned char>(text[j])))
            continue;
        char32_t ignored = 0;
        // A failed decode adds 0, so pos counts as a start; a three-byte sequence at j = 4 reaches
        // 7, so pos 6 is inside it.
        return j + DecodeUtf8(text, j, ignored) <= pos;
    }
    return true;
}

char* EncodeUtf8(char32_t codePoint, char* out)
{
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

}  // namespace pelkin
