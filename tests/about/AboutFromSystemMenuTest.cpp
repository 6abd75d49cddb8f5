/*
 * Checks which system commands make the main window open its About box, both by calling
 * OnSysCommand() directly and by triggering the menu item. The box is modal, so each test first
 * arms a polling timer that finds it, records what it saw in a Seen and closes it. Only then does
 * the test send the command.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

#include "ui/CSearchDlg.h"
#include "ui/about/CAboutBox.h"
#include "ui/dialog/SystemMenu.h"
#include "ui/resources/ResourceIds.h"

using namespace pelkin;

namespace {

// What a modal About box looked like while it was open.
struct Seen {
    bool shown = false;
    bool overMainWindow = false;
};

// Closes an About box as soon as one is the active modal window, and records it.
// Gives up after a while: a command that opens nothing leaves it waiting.
void CloseAboutWhenShown(Seen& seen, QWidget* mainWindow, int attempts = 1)
{
    QTimer::singleShot(0, [&seen, mainWindow, attempts] {
        auto* about = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
        if (!about) {
            // Counting from 1 allows 199 retries of 10 ms, about two seconds. The timers hold
            // `seen` by reference, so it must outlive the last of them.
            if (attempts < 200)
                QTimer::singleShot(10, [&seen, mainWindow, attempts] { CloseAboutWhenShown(seen, mainWindow, attempts + 1); });
            return;
        }
        seen.shown = true;
        seen.overMainWindow = about->parentWidget() == mainWindow && about->isModal() &&
                              about->windowTitle() == QStringLiteral("About");
        QTest::keyClick(about, Qt::Key_Escape);
        // Ends the box even if Escape had no effect, so the test cannot hang.
        if (about->isVisible())
            about->done(-2);
    });
}

}  // namespace

class AboutFromSystemMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aboutCommandsOpenTheBox_data();
    void aboutCommandsOpenTheBox();
    void otherCommandsDoNot_data();
    void otherCommandsDoNot();
    void theMenuItemOpensTheBox();

private:
    std::unique_ptr<CSearchDlg> m_dlg;
};

void AboutFromSystemMenuTest::init()
{
    m_dlg = std::make_unique<CSearchDlg>(nullptr);
    QVERIFY(m_dlg->Create());
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void AboutFromSystemMenuTest::cleanup()
{
    m_dlg.reset();
}

void AboutFromSystemMenuTest::aboutCommandsOpenTheBox_data()
{
    QTest::addColumn<unsigned>("command");
    // All sixteen values are tried, because the lowest four bits must make no difference.
    for (unsigned command = 0x10; command <= 0x1F; ++command)
        QTest::addRow("0x%04X", command) << command;
}

void AboutFromSystemMenuTest::aboutCommandsOpenTheBox()
{
    QFETCH(unsigned, command);
    Seen seen;
    CloseAboutWhenShown(seen, m_dlg.get());
    m_dlg->OnSysCommand(command);
    QVERIFY(seen.shown);
    QVERIFY(seen.overMainWindow);
    QVERIFY(m_dlg->isVisible());
    QVERIFY(!m_dlg->findChild<CAboutBox*>());  // destroyed when it closed
}

void AboutFromSystemMenuTest::otherCommandsDoNot_data()
{
    QTest::addColumn<unsigned>("command");
    // 0x000F and 0x0020 lie just outside the accepted range; 0x0110 and 0x1010 share its low byte
    // but have a higher bit set.
    for (unsigned command : {0x0000u, 0x000Fu, 0x0020u, 0x0110u, 0x1010u, 0xF010u, 0xF000u})
        QTest::addRow("0x%04X", command) << command;
}

void AboutFromSystemMenuTest::otherCommandsDoNot()
{
    QFETCH(unsigned, command);
    Seen seen;
    // Starting at 190 leaves ten retries, about 100 ms, which fits in the 150 ms wait below.
    CloseAboutWhenShown(seen, m_dlg.get(), 190);  // ends a wrongly opened box instead of hanging
    m_dlg->OnSysCommand(command);
    QTest::qWait(150);
    QVERIFY(!seen.shown);
    QVERIFY(!m_dlg->findChild<CAboutBox*>());
    QVERIFY(m_dlg->isVisible());
    QVERIFY(!m_dlg->isMaximized() && !m_dlg->isMinimized());
}

void AboutFromSystemMenuTest::theMenuItemOpensTheBox()
{
    SystemMenu* menu = m_dlg->GetSystemMenu();
    menu->Popup(m_dlg->mapToGlobal(QPoint(10, 10)));
    QAction* about = nullptr;
    for (QAction* action : menu->PopupMenu()->actions())
        if (action->text() == QStringLiteral("&About"))
            about = action;
    QVERIFY(about);
    Seen seen;
    CloseAboutWhenShown(seen, m_dlg.get());
    about->trigger();
    // The menu may be gone once the action has run, so it is asked for again.
    if (menu->PopupMenu())
        menu->PopupMenu()->close();
    // Waits, because the command may be carried out only after trigger() has returned.
    QTRY_VERIFY(seen.shown);
    QVERIFY(seen.overMainWindow);
    QVERIFY(m_dlg->isVisible());
}

QTEST_MAIN(AboutFromSystemMenuTest)
#include "AboutFromSystemMenuTest.moc"
