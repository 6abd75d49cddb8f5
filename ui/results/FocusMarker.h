#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace pelkin {

// The frame that marks the result list's focused row. Its colour stands out at
// least MIN_CONTRAST : 1 (as WCAG measures contrast) against both the row's own
// background and the selection colour, so that it shows whether the row is
// selected or not, under any style and colour scheme; where no one colour can,
// it is a white frame inside a black one, one of which always does.
class FocusMarker {
public:
    static constexpr double MIN_CONTRAST = 3.0;
    static constexpr int WIDTH = 2;  // of each line of the frame, in pixels

    // The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
    static double Contrast(const QColor& a, const QColor& b);
    // The grey that stands out most against both colours, or an invalid colour when
    // none stands out MIN_CONTRAST against both.
    static QColor ChooseColour(const QColor& rowBackground, const QColor& selection);
    // Draws the frame just inside the row's rectangle.
    static void Draw(QPainter& painter, const QRect& row, const QColor& rowBackground, const QColor& selection);

private:
    static double RelativeLuminance(const QColor& colour);
    static void DrawFrame(QPainter& painter, const QRect& rect, const QColor& colour);
};

}  // namespace pelkin
