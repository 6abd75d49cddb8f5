#pragma once

#include <Qt>

class QWidget;

namespace pelkin::test {

// Puts the focus on the control and waits until it has it; false when it never comes.
[[nodiscard]] bool FocusOn(QWidget& control);

// Delivers a press and a release of the key straight to the control, as when no
// shortcut sees it (right after a modal window closed). The space bar's text is " ".
void SendKeyStraightTo(QWidget& control, Qt::Key key, Qt::KeyboardModifiers modifiers);

// Puts the focus on the control and presses Alt+Space twice: once as a key that
// goes through the window (where shortcuts see it), once delivered straight to
// the control.
void PressAltSpaceOn(QWidget& control);

}  // namespace pelkin::test
