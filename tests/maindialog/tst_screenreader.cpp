// The main window as keyboard and screen-reader users meet it: a key of the list's
// own that opens the focused row, and what a screen reader finds of the list.
#include <QAccessible>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support_ui/KeySteps.h"
#include "tests/support_ui/OpenerRecorder.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

using namespace pelkin;
using test::OpenerRecorder;
using test::UrlPathBytes;

// Lets QTest keep the modifiers in a data column, which is stored as a QVariant.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// A failed QVERIFY returns from this helper only, not from the test that called it. The file is
// closed when it goes out of scope, so its content is on disk before the caller searches.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

// init and cleanup give each test function, and each data row, a fresh folder and a fresh main
// window. The two search helpers fill that window's list, and the tests then look at it through
// the widget and through QAccessible.
class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ctrlEnterInTheListOpensTheFocusedRow_data();
    void ctrlEnterInTheListOpensTheFocusedRow();
    void listIsANamedTableOfHeadingsAndCells();
    void openActionOpensItsRowAsADoubleClick();
    void focusNamesTheCellItReachedTo();
    void rowCountIsANotificationOfTheList();

private:
    void Search(const QString& findText);
    // Enter in the find box, where the focus stays.
    void SearchByEnter(const QString& findText);
    QWidget* Control(int id) const { return m_dlg->GetDlgItem(id); }

    // Declared before the dialog and so destroyed after it: the searched folder outlives the
    // window that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSearchDlg> m_dlg;
    // Not owned: it points into the dialog, so it is valid from init until cleanup destroys the
    // window.
    CResultList* m_list = nullptr;
    OpenerRecorder m_opener;
};

void ScreenReaderTest::init()
{

    // The recorder lives as long as the test object, so addresses noted by an earlier test have to
    // be dropped.
    m_opener.urls.clear();
    // From here on file addresses go to the recorder's "open" instead of the desktop, so no real
    // program starts and the tests can count what was opened.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    WriteFile(m_dir->filePath("a.txt"), "needle one\nnothing\nneedle two\nneedle three\n");
    m_dlg = std::make_unique<CSearchDlg>(nullptr);
    QVERIFY(m_dlg->Create());
    m_dlg->show();
    m_dlg->activateWindow();
    // Key presses and focus depend on the window being active, so the tests wait for it.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    m_list = qobject_cast<CResultList*>(Control(IDC_RESULTS));
    QVERIFY(m_list);
}

void ScreenReaderTest::cleanup()
{
    // The window goes first, while the recorder still catches file addresses; only then are they
    // handed back to the desktop.
    m_dlg.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void ScreenReaderTest::Search(const QString& findText)
{
    qobject_cast<QLineEdit*>(Control(IDC_FIND_WHAT))->setText(findText);
    qobject_cast<QLineEdit*>(Control(IDC_FOLDER))->setText(m_dir->path());
    // Clicks the Find button, where SearchByEnter presses Return in the edit field instead.
    QTest::mouseClick(qobject_cast<QPushButton*>(Control(IDC_FIND)), Qt::LeftButton);
    // Rows found may still be waiting to be put into the list. Flushing them here lets the tests
    // count rows at once.
    m_list->FlushPendingRows();
}

void ScreenReaderTest::SearchByEnter(const QString& findText)
{
    auto* find = qobject_cast<QLineEdit*>(Control(IDC_FIND_WHAT));
    find->setText(findText);
    qobject_cast<QLineEdit*>(Control(IDC_FOLDER))->setText(m_dir->path());
    QTest::keyClick(find, Qt::Key_Return);
    m_list->FlushPendingRows();
}

// The two Enter keys have different key codes, and the keypad one also arrives with its own
// modifier, so each needs a row.
void ScreenReaderTest::ctrlEnterInTheListOpensTheFocusedRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter)
                                       << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
}

// The key opens the focused row's file as a double-click does, and runs no search;
// Enter in the list still runs the search.
void ScreenReaderTest::ctrlEnterInTheListOpensTheFocusedRow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Search(QStringLiteral("needle"));
    QCOMPARE(m_list->GetItemCount(), 3);
    QVERIFY(test::FocusOn(*m_list));
    // Starting from the first row, two steps down reach row 2. Opening the last row instead of the
    // first shows that the focused row is used.
    QTest::keyClick(m_list, Qt::Key_Down);
    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(m_list->currentIndex().row(), 2);
    WriteFile(m_dir->filePath("b.txt"), "one more needle\n");  // a new search would list it

    QTest::keyClick(m_list, Qt::Key(key), modifiers);
    QCOMPARE(m_opener.urls.size(), 1);
    // Column 0 holds the file's path. It is compared as bytes, so a change of encoding on the way
    // to the address would show.
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QByteArray::fromStdString(m_list->GetItemText(2, 0)));
    // Had the key also started a search, b.txt would have brought the count to 4.
    QCOMPARE(m_list->GetItemCount(), 3);
    QCOMPARE(m_list->currentIndex().row(), 2);
    QVERIFY(m_dlg->isVisible());

    // Plain Enter does search again: the three old hits and the one in b.txt make 4, and the
    // recorder still holds just the one address.
    QTest::keyClick(m_list, Qt::Key_Return);
    m_list->FlushPendingRows();
    QCOMPARE(m_list->GetItemCount(), 4);
    QCOMPARE(m_opener.urls.size(), 1);
}

// "Results": its three headings, then three cells a row, and no hidden row
// header or corner button among them.
void ScreenReaderTest::listIsANamedTableOfHeadingsAndCells()
{
    Search(QStringLiteral("needle"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Results"));
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 3);
    // Twelve children: the headings are 0 to 2, and the cells follow row by row as 3 to 11.
    QCOMPARE(list->childCount(), 3 + 3 * 3);
    const QStringList headings{"File Name", "Line Number", "Line"};
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        QVERIFY(child);
        // Index to child and child to index have to agree, since the focus is reported by that
        // number.
        QCOMPARE(list->indexOfChild(child), i);
        QCOMPARE(child->parent(), list);
        if (i < 3) {
            QCOMPARE(child->role(), QAccessible::ColumnHeader);
            QCOMPARE(child->text(QAccessible::Name), headings[i]);
            continue;
        }
        // Child 7, for example, is (7 - 3) / 3 = row 1 and (7 - 3) % 3 = column 1.
        const int row = (i - 3) / 3;
        const int column = (i - 3) % 3;
        QCOMPARE(child->role(), QAccessible::Cell);
        // Spaces at either end of the list's text are no part of the accessible name.
        QCOMPARE(child->text(QAccessible::Name), QString::fromStdString(m_list->GetItemText(row, column)).trimmed());
        QAccessibleTableCellInterface* cell = child->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->rowIndex(), row);
        QCOMPARE(cell->columnIndex(), column);
        // Pointers are compared: the table and the child list must hand out the same object for a
        // cell, not two that look alike.
        QCOMPARE(table->cellAt(row, column), child);
        QCOMPARE(cell->columnHeaderCells(), QList<QAccessibleInterface*>{list->child(column)});
        // The hidden row header must not turn up here either.
        QVERIFY(cell->rowHeaderCells().isEmpty());
        QVERIFY(child->rect().isValid());
    }
}

void ScreenReaderTest::openActionOpensItsRowAsADoubleClick()
{
    Search(QStringLiteral("needle"));
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(m_list)->tableInterface();
    // The cell in the last column is used on purpose: the action belongs to the whole row, and the
    // path opened is still that of column 0.
    QAccessibleActionInterface* actions = table->cellAt(1, 2)->actionInterface();
    QVERIFY(actions);
    // Open comes first in the list of actions, ahead of the selecting action the cell also offers.
    QCOMPARE(actions->actionNames().first(), QStringLiteral("Open"));
    // The shortcut announced is the one that the Ctrl+Enter test presses.
    QCOMPARE(actions->keyBindingsForAction(QStringLiteral("Open")), QStringList{"Ctrl+Return"});
    actions->doAction(QStringLiteral("Open"));
    QCOMPARE(m_opener.urls.size(), 1);
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QByteArray::fromStdString(m_list->GetItemText(1, 0)));
    // Selecting is still there.
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // The empty braces stand for the invalid root index, the parent of all rows in a flat list.
    QVERIFY(m_list->selectionModel()->isRowSelected(1, {}));
    QCOMPARE(m_list->GetItemCount(), 3);  // and no search ran
}

// The focus moving in the list names the cell of the row it reached, as the list
// counts its children (the events that tell it go through the desktop's bridge:
// the desktop checks hear them).
void ScreenReaderTest::focusNamesTheCellItReachedTo()
{
    Search(QStringLiteral("needle"));
    QVERIFY(test::FocusOn(*m_list));
    QTest::keyClick(m_list, Qt::Key_Down);
    QTest::keyClick(m_list, Qt::Key_Down);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
    QAccessibleInterface* focused = list->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 2);
    // The focus is reported on the first cell of the row, which carries the file name.
    QCOMPARE(focused->tableCellInterface()->columnIndex(), 0);
    QVERIFY(focused->state().focused);
    QVERIFY(focused->state().selected);
    // Row 2, column 0 is child 3 + 2 * 3 = 9, counting the three headings first.
    QCOMPARE(list->indexOfChild(focused), 3 + 2 * 3);
    // Child 3 is the first cell of row 0, which the focus has left.
    QVERIFY(!list->child(3)->state().focused);
}

// After a search a notification belonging to the list holds the count; each
// search shows it to a screen reader again (the desktop checks hear Orca say it).
void ScreenReaderTest::rowCountIsANotificationOfTheList()
{
    const auto notice = [&]() -> QAccessibleInterface* {
        for (QObject* child : m_list->children()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            if (accessible && accessible->role() == QAccessible::Notification)
                return accessible;
        }
        return nullptr;
    };
    QVERIFY(test::FocusOn(*Control(IDC_FIND_WHAT)));
    SearchByEnter(QStringLiteral("needle"));
    QVERIFY(notice());
    QCOMPARE(notice()->text(QAccessible::Name), QStringLiteral("3 rows"));
    // Directly below the application: inside the dialog a screen reader would say the
    // dialog and the list (with its row count) first, as if the focus had moved.
    QCOMPARE(notice()->parent(), QAccessible::queryAccessibleInterface(qApp));
    QCOMPARE(notice()->parent()->role(), QAccessible::Application);
    SearchByEnter(QStringLiteral("needle two"));
    QCOMPARE(notice()->text(QAccessible::Name), QStringLiteral("1 row"));
    QCOMPARE(QApplication::focusWidget(), Control(IDC_FIND_WHAT));
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
