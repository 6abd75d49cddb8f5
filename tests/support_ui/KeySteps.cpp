#include "tests/support_ui/KeySteps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace pelkin::test {

void PressAltSpaceOn(QWidget& control)
{
    control.setFocus();
    QTRY_VERIFY(control.hasFocus());
    QTest::keyClick(&control, Qt::Key_Space, Qt::AltModifier);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
    QApplication::sendEvent(&control, &press);
    QApplication::sendEvent(&control, &release);
}

}  // namespace pelkin::test
