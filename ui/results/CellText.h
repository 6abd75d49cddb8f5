#pragma once

#include <QString>
#include <string_view>

namespace pelkin {

// How the bytes of a cell or heading appear on one line of the list.
class CellText {
public:
    // The bytes decoded as UTF-8 (each byte that is not part of a valid sequence becomes U+FFFD), without
    // one trailing line feed; a tab shows as TAB_WIDTH spaces, other C0 controls
    // and DEL as their control pictures (U+2400...), C1 controls and the Unicode
    // line and paragraph separators as U+FFFD. The result never breaks a line.
    static QString Display(std::string_view bytes);

    // One trailing line feed removed, if there is one.
    static std::string_view WithoutLineFeed(std::string_view bytes)
    {
        if (!bytes.empty() && bytes.back() == '\n')
            bytes.remove_suffix(1);
        return bytes;
    }

    static constexpr int TAB_WIDTH = 4;

private:
    static bool NeedsReplacing(char16_t c);
    static void AppendReplacement(QString& out, char16_t c);
};

}  // namespace pelkin
