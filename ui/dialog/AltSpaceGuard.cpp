/*
 * One guard, a child of the window, filters the window and the widgets below it; returning true
 * stops Alt+Space before the receiving widget handles it.
 */
#include "ui/dialog/AltSpaceGuard.h"

#include <QWidget>

#include "ui/dialog/WindowMenuKeys.h"

namespace pelkin {

AltSpaceGuard::AltSpaceGuard(QWidget& window) : QObject(&window)
{
}

void AltSpaceGuard::Protect(QWidget& window)
{
    auto* guard = new AltSpaceGuard(window);
    window.installEventFilter(guard);
    for (QWidget* child : window.findChildren<QWidget*>())
        child->installEventFilter(guard);
}

bool AltSpaceGuard::eventFilter(QObject*, QEvent* event)
{
    return IsAltSpace(*event);
}

}  // namespace pelkin
