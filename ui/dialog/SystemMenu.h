#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

namespace pelkin {

// The system menu's own commands. Their low four bits are clear, as OnSysCommand
// expects, and they keep clear of the commands that a window appends.
inline constexpr unsigned COMMAND_SHOW_MINIMIZED = 0xF020;
inline constexpr unsigned COMMAND_SHOW_MAXIMIZED = 0xF030;
inline constexpr unsigned COMMAND_CLOSE = 0xF060;
inline constexpr unsigned COMMAND_SHOW_NORMAL = 0xF120;

// A window's own system menu: Restore, Minimise, Maximise and Close, followed by
// whatever the window appends. A chosen item is reported as its command identifier;
// the window carries the command out.
class SystemMenu : public QObject {
    Q_OBJECT

public:
    struct Item {
        unsigned id = 0;  // 0 for a separator
        QString text;     // with its '&' mnemonic, and a tab before the key that does the same
        bool separator = false;
        bool enabled = true;
    };

    // The menu of that window, which it follows for the items' enabled states.
    explicit SystemMenu(QWidget* window);

    void AppendSeparator();
    void AppendItem(unsigned id, const QString& text);

    // Every item in order, enabled as the window's state makes them now.
    QList<Item> Items() const;

    // Shows the menu at a point on the screen and returns at once; a choice
    // arrives as commandChosen. The shown menu is PopupMenu() while it is open.
    void Popup(const QPoint& globalPos);
    QMenu* PopupMenu() const { return m_menu; }

signals:
    void commandChosen(unsigned id);

private:
    bool IsEnabled(unsigned id) const;
    static void SetTextAndShortcut(QAction& action, const QString& text);

    QWidget* const m_window;
    QList<Item> m_items;
    QPointer<QMenu> m_menu;
};

}  // namespace pelkin
