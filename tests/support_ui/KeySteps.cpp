/*
 * Gives a control the focus and sends it keys, either through QTest::keyClick or by events
 * delivered to the control itself.
 */
#include "tests/support_ui/KeySteps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace pelkin::test {

bool FocusOn(QWidget& control)
{
    control.setFocus();
    return QTest::qWaitFor([&control] { return control.hasFocus(); });
}

void SendKeyStraightTo(QWidget& control, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    // sendEvent delivers at once and does not take ownership, so both events can live on the
    // stack.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&control, &press);
    QApplication::sendEvent(&control, &release);
}

void PressAltSpaceOn(QWidget& control)
{
    // A failed QVERIFY returns from here, so no key is sent to a control without the focus.
    QVERIFY(FocusOn(control));
    QTest::keyClick(&control, Qt::Key_Space, Qt::AltModifier);
    SendKeyStraightTo(control, Qt::Key_Space, Qt::AltModifier);
}

}  // namespace pelkin::test
