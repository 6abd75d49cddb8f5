#pragma once

class QWidget;

namespace pelkin::test {

// Puts the focus on the control and presses Alt+Space twice: once as a key that
// goes through the window (where shortcuts see it), once delivered straight to
// the control, as when no shortcut sees it (right after a modal window closed).
void PressAltSpaceOn(QWidget& control);

}  // namespace pelkin::test
