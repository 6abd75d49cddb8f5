/*
 * Turns a cell's raw bytes into text for one line: the bytes are decoded first, then each UTF-16
 * unit that could break or upset the line is swapped for something visible.
 */
#include "ui/results/CellText.h"

#include "ui/paths/PathText.h"

namespace pelkin {

QString CellText::Display(std::string_view bytes)
{
    QString text = DecodeBytes(WithoutLineFeed(bytes));
    qsizetype first = 0;
    while (first < text.size() && !NeedsReplacing(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text;

    // Nothing before first needs replacing, so that part is copied whole.
    QString out = text.left(first);
    out.reserve(text.size() + TAB_WIDTH);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (NeedsReplacing(c))
            AppendReplacement(out, c);
        else
            out.append(QChar(c));
    }
    return out;
}

bool CellText::NeedsReplacing(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void CellText::AppendReplacement(QString& out, char16_t c)
{
    // The tab must be tested before the C0 range that contains it; a line feed inside the text,
    // 0x0A, becomes U+240A.
    if (c == u'\t')
        out.append(QString(TAB_WIDTH, QLatin1Char(' ')));
    else if (c < 0x20)
        out.append(QChar(char16_t(0x2400 + c)));
    else if (c == 0x7F)
        out.append(QChar(char16_t(0x2421)));
    else
        out.append(QChar(QChar::ReplacementCharacter));
}

}  // namespace pelkin
