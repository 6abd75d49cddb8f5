#pragma once

class QEvent;

// The keys by which the user asks for a window's menu of its own.
namespace pelkin {

// A key press or release of Alt+Space, the key of the window menu. Space alone
// presses a focused button or toggles a check box; with Alt it must do neither.
bool IsAltSpace(const QEvent& event);

// A request from the keyboard for a menu at the focus: the Menu key or Shift+F10
// pressed, or the context-menu request the window system makes of the Menu key.
bool IsKeyboardMenuRequest(const QEvent& event);

}  // namespace pelkin
