/*
 * Sorts events by type before casting them to the matching Qt event class, so an event of any
 * other type simply gives false.
 */
#include "ui/dialog/WindowMenuKeys.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace pelkin {

namespace {

const QKeyEvent* AsKey(const QEvent& event)
{
    const bool isKey = event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
    return isKey ? static_cast<const QKeyEvent*>(&event) : nullptr;
}

}  // namespace

bool IsAltSpace(const QEvent& event)
{
    const QKeyEvent* key = AsKey(event);
    // The modifiers are compared whole, not tested as one bit: Ctrl+Alt+Space or Alt+Shift+Space
    // does not match.
    return key && key->key() == Qt::Key_Space && key->modifiers() == Qt::AltModifier;
}

bool IsKeyboardMenuRequest(const QEvent& event)
{
    if (event.type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard;
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return (key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

}  // namespace pelkin
