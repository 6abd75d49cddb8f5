#include "ui/dialog/FrameCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pelkin {

FrameCentring::FrameCentring(QWidget& window) : QObject(&window), m_window(window)
{
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(this);
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event)
{
    // The first expose comes once the window is mapped, inside its frame.
    if (event->type() == QEvent::Expose && watched == m_window.windowHandle() && m_window.windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        CentreFrame();
        deleteLater();
    }
    return false;
}

void FrameCentring::CentreFrame()
{
    QWindow* handle = m_window.windowHandle();
    const QScreen* screen = handle->screen();
    if (!screen || m_window.isMaximized() || m_window.isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = handle->frameGeometry();
    // A frame larger than the area keeps its top-left corner inside it.
    const int x = area.x() + std::max(0, (area.width() - frame.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - frame.height()) / 2);
    handle->setFramePosition(QPoint(x, y));
}

}  // namespace pelkin
