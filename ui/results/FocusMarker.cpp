/*
 * Picks a colour for a row's frame by contrast and paints it inside the row. Draw asks
 * ChooseColour for one grey that suits both backgrounds, and an invalid colour sends it to a
 * double frame instead.
 */
#include "ui/results/FocusMarker.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelkin {

double FocusMarker::RelativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        // Undoes the sRGB curve, because the luminance weights below apply to linear light.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double FocusMarker::Contrast(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusMarker::ChooseColour(const QColor& rowBackground, const QColor& selection)
{
    // Contrast depends on luminance alone, which the greys cover from black to white.
    QColor best;
    double bestContrast = 0;
    for (int level = 255; level >= 0; --level) {
        const QColor grey(level, level, level);
        const double contrast = std::min(Contrast(grey, rowBackground), Contrast(grey, selection));
        // The weaker of the two contrasts decides; on a tie the lighter grey, tried first, stays.
        if (contrast > bestContrast) {
            best = grey;
            bestContrast = contrast;
        }
    }
    return bestContrast >= MIN_CONTRAST ? best : QColor();
}

void FocusMarker::DrawFrame(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // With a pen, drawRect would also paint an outline past the rectangle's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QRegion frame = QRegion(rect) - QRegion(rect.adjusted(WIDTH, WIDTH, -WIDTH, -WIDTH));
    for (const QRect& part : frame)
        painter.drawRect(part);
}

void FocusMarker::Draw(QPainter& painter, const QRect& row, const QColor& rowBackground, const QColor& selection)
{
    painter.save();
    const QColor colour = ChooseColour(rowBackground, selection);
    if (colour.isValid()) {
        DrawFrame(painter, row, colour);
    } else {
        DrawFrame(painter, row, Qt::black);
        // Moved in by WIDTH so the white line lies beside the black one, not over it.
        DrawFrame(painter, row.adjusted(WIDTH, WIDTH, -WIDTH, -WIDTH), Qt::white);
    }
    painter.restore();
}

}  // namespace pelkin
