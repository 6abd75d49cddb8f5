/*
 * Makes random test text whose bytes, line lengths and line endings vary widely. Each line is
 * given a length, filled byte by byte, sometimes has the needle inserted, and then gets its
 * ending; the end of the whole text is varied last. MixedText starts from such a text and scatters
 * special sequences over it. Every choice is drawn from the caller's generator, whose state moves
 * on with each call.
 */
#include "tests/support/AwkwardText.h"

#include <algorithm>
#include <iterator>

namespace pelkin::test {

namespace {

std::size_t LineLength(std::mt19937& random)
{
    static constexpr std::size_t NEAR_PIECE[] = {0,    1,    2,    2045, 2046, 2047, 2048, 2049, 2050,
                                                 4093, 4094, 4095, 4096, 6140, 6141, 6142, 1950, 2000};
    // Roughly 55 draws in 100 give 0 to 119 bytes, 38 a length from the table, 5 a length up to 4
    // past a multiple of 2047 (at most 7 * 2047 + 4 = 14333).
    const unsigned kind = random() % 100;
    if (kind < 55) {
        return random() % 120;
    }
    if (kind < 93) {
        return NEAR_PIECE[random() % std::size(NEAR_PIECE)];
    }
    if (kind < 98) {
        return 2047 * (random() % 8) + random() % 5;
    }
    return 100000 + random() % 300000;  // longer than what a read carries over
}

char Filler(std::mt19937& random)
{
    static constexpr char BYTES[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ   ..,;{}()_\t\r\x01\x7f@[`";
    const unsigned draw = static_cast<unsigned>(random());  // one draw a byte: test builds run unoptimised
    // The remainder picks the kind and the quotient the byte: a draw of 5001 has kind 1 and gives
    // 0x80 + 5 = 0x85.
    const unsigned kind = draw % 1000;
    if (kind == 0) {
        return '\0';
    }
    if (kind == 1) {
        return static_cast<char>(0x80 + (draw / 1000) % 128);
    }
    return BYTES[(draw / 1000) % (sizeof(BYTES) - 1)];
}

}  // namespace

std::string AwkwardText(std::mt19937& random, std::string_view needle, std::size_t lines)
{
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        std::string body(LineLength(random), ' ');
        for (char& c : body) {
            c = Filler(random);
        }
        const unsigned copies = random() % 4 == 0 ? 1 + random() % 3 : 0;
        for (unsigned c = 0; c < copies && !needle.empty(); ++c) {
            // Anywhere, and often right at a piece boundary.
            std::size_t at = body.empty() ? 0 : random() % (body.size() + 1);
            if (random() % 3 == 0 && body.size() > 2047) {
                // For a body of 5000 bytes the boundary is 2047 or 4094. Stepping back by 0 to
                // needle.size() bytes lets the needle start at it, straddle it or end at it.
                at = 2047 * (1 + random() % (body.size() / 2047)) - random() % (needle.size() + 1);
                // A needle longer than 2047 bytes can take the unsigned subtraction below zero,
                // where it wraps to a huge value; this brings it back to the body's end.
                at = std::min(at, body.size());
            }
            body.insert(at, needle);
        }
        text += body;
        const unsigned ending = random() % 10;
        if (ending < 6) {
            text += '\n';
        } else if (ending < 9) {
            text += "\r\n";
        } else {
            text += '\r';
        }
    }
    const unsigned tail = random() % 6;
    if (tail == 0 && !text.empty()) {
        text.pop_back();  // no final line feed, or a final lone CR
    } else if (tail == 1) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(random() % (text.size() + 1)), '\x1A');
    } else if (tail == 2) {
        text += "last line";
    }
    return text;
}

std::string MixedText(std::mt19937& random, std::string_view needle)
{
    static const char* const SPECIAL[] = {"\xC4\xB0", "\xE2\x84\xAA", "\xC3\xA9", "\xC3\x89", "\xD0\x94",
                                          "\xC3",     "\xFF",         "\xE2\x84", " ",        "\x01"};
    std::string text = AwkwardText(random, needle, 1 + random() % 120);
    const std::size_t extra = random() % 20;
    for (std::size_t i = 0; i < extra && !text.empty(); ++i) {
        // An insertion can land inside a sequence already there and split it.
        text.insert(random() % text.size(), SPECIAL[random() % std::size(SPECIAL)]);
    }
    return text;
}

}  // namespace pelkin::test
