#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "ui/dialog/AnchorPoint.h"

namespace pelkin {

// One control registered with an anchored dialog and the distances that keep
// its corners at their anchor points.
struct AnchorLayout {
    QPointer<QWidget> hwndControl;  // not owned
    bool checkHScroll = false;      // a list box: repaint when widening reveals its scrolled-off end
    bool repaint = false;           // repainted at once after each arrangement
    AnchorPoint anchorTopLeft{};
    QPoint offsetTopLeft;           // from the top-left anchor point to the left and top edges
    AnchorPoint anchorBottomRight{};
    QPoint offsetBottomRight;       // from the bottom-right anchor point to right and bottom, one past the last pixel
};

}  // namespace pelkin
