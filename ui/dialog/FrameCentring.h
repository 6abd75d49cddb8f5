#pragma once

#include <QObject>

class QWidget;

namespace pelkin {

// Centres a top-level window's frame (caption and borders included) on the
// available area of its screen, once, as soon as the window is first shown. Qt
// places a new window by a guess at the frame; the window system knows the frame
// only once it has framed and mapped the window. Where the window system does not
// let a program place its windows (Wayland), the move has no effect.
class FrameCentring : public QObject {
    Q_OBJECT

public:
    // Watches the window's native window, which must exist (the window is being
    // shown); owned by the window and gone once it has centred it.
    explicit FrameCentring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreFrame();

    QWidget& m_window;
};

}  // namespace pelkin
