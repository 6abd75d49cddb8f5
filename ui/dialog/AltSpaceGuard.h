#pragma once

#include <QObject>

class QWidget;

namespace pelkin {

// Keeps Alt+Space from the controls of a window that has no window menu of its
// own to open: a focused button would take it for Space and press itself, a check
// box would toggle. Where the window manager does not take the key, it does nothing.
class AltSpaceGuard : public QObject {
    Q_OBJECT

public:
    // Watches the window and every widget in it now; owned by the window.
    static void Protect(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AltSpaceGuard(QWidget& window);
};

}  // namespace pelkin
