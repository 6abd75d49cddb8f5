#include "ui/dialog/SystemMenu.h"

#include <QAction>

namespace pelkin {

SystemMenu::SystemMenu(QWidget* window) : QObject(window), m_window(window)
{
    m_items = {
        {COMMAND_SHOW_NORMAL, QStringLiteral("&Restore")},
        {COMMAND_SHOW_MINIMIZED, QStringLiteral("Mi&nimize")},
        {COMMAND_SHOW_MAXIMIZED, QStringLiteral("Ma&ximize")},
        {0, QString(), true},
        {COMMAND_CLOSE, QStringLiteral("&Close\tAlt+F4")},
    };
}

void SystemMenu::AppendSeparator()
{
    m_items.append({0, QString(), true});
}

void SystemMenu::AppendItem(unsigned id, const QString& text)
{
    m_items.append({id, text});
}

QList<SystemMenu::Item> SystemMenu::Items() const
{
    QList<Item> items = m_items;
    for (Item& item : items)
        item.enabled = item.separator || IsEnabled(item.id);
    return items;
}

bool SystemMenu::IsEnabled(unsigned id) const
{
    const Qt::WindowStates state = m_window->windowState();
    switch (id) {
    case COMMAND_SHOW_NORMAL:
        return state & (Qt::WindowMinimized | Qt::WindowMaximized);
    case COMMAND_SHOW_MINIMIZED:
        return !(state & Qt::WindowMinimized);
    case COMMAND_SHOW_MAXIMIZED:
        return !(state & Qt::WindowMaximized);
    default:
        return true;
    }
}

void SystemMenu::SetTextAndShortcut(QAction& action, const QString& text)
{
    // "&Close\tAlt+F4": the name is what stands before the tab; the key after it is
    // shown in the menu's shortcut column and told to a screen reader as the shortcut.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    action.setText(text.left(tab));
    if (tab < 0)
        return;
    action.setShortcut(QKeySequence(text.mid(tab + 1), QKeySequence::PortableText));
    // The key belongs to the window: the menu only shows it.
    action.setShortcutContext(Qt::WidgetShortcut);
    action.setShortcutVisibleInContextMenu(true);
}

void SystemMenu::Popup(const QPoint& globalPos)
{
    delete m_menu;
    m_menu = new QMenu(m_window);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Item& item : Items()) {
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(QString());
        SetTextAndShortcut(*action, item.text);
        action->setEnabled(item.enabled);
        const unsigned id = item.id;
        // Queued, so the menu has closed before the window acts on the command.
        connect(action, &QAction::triggered, this, [this, id] { emit commandChosen(id); }, Qt::QueuedConnection);
    }
    m_menu->popup(globalPos);
}

}  // namespace pelkin
