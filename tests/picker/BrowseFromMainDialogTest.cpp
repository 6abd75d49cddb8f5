/*
 * Drives the main search window with simulated clicks and keys to check what its browse button
 * does to the window's boxes. Each test gets a fresh window and temporary folder from init(),
 * which cleanup() destroys again. A test hands its steps to WhenBrowserShows before it presses the
 * button, since the browser is modal and the press comes back only once it has closed. The effects
 * are then read from the boxes and the result list.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support_ui/FolderBrowserSteps.h"
#include "ui/CSearchDlg.h"
#include "ui/folders/FolderBrowserDialog.h"
#include "ui/folders/FolderTreeModel.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

using namespace pelkin;
using test::WhenBrowserShows;

namespace {

std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// Scrolls first, as visualRect gives a point inside the viewport only for a row in view. The click
// goes to the viewport, the widget that takes a scroll area's mouse events.
void ClickItem(FolderBrowserDialog& browser, const QModelIndex& item)
{
    browser.Tree()->scrollTo(item);
    QTest::mouseClick(browser.Tree()->viewport(), Qt::LeftButton, {}, browser.Tree()->visualRect(item).center());
}

void ClickButton(FolderBrowserDialog& browser, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(browser.Buttons()->button(which), Qt::LeftButton);
}

// Opens the tree down to the folder and clicks it, as a user does.
void ChooseFolder(FolderBrowserDialog& browser, const std::string& folder)
{
    // Everything before the last slash: "/tmp/x/sub" gives "/tmp/x". This works on raw bytes, so
    // names that are not UTF-8 pass through unchanged.
    const std::string parent = folder.substr(0, folder.rfind('/'));
    QVERIFY(browser.SetSelection(parent));
    // SetSelection has made the parent the current item; opening it gives the wanted folder a row
    // to click.
    browser.Tree()->expand(browser.Tree()->currentIndex());
    const QModelIndex item = browser.Model()->IndexOf(folder);
    QVERIFY(item.isValid());
    ClickItem(browser, item);
    // Makes sure the click landed on the wanted row, compared as bytes, before the caller goes on
    // to OK or Cancel.
    QCOMPARE(browser.Model()->PathOf(browser.Tree()->currentIndex()), folder);
}

}  // namespace

class BrowseFromMainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row made there.
    void browseButtonAndEnterOpenThePicker_data();
    void browseButtonAndEnterOpenThePicker();
    void pickerOpensAsConstructed();
    void cancelKeepsEveryBox();
    void okPutsThePathIntoInFolderAndKeepsTheRest();
    void chosenFolderThatIsNotUtf8IsSearched();

private:
    // Gives null when the control is not a T. The tests use the result unchecked, so T must be the
    // control's class or a base of it.
    template <typename T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(m_dlg->GetDlgItem(id));
    }
    void TypeInputs();
    void ExpectOtherInputsKept() const;

    // Declared before the window, so that the folder outlives it, the same order as in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSearchDlg> m_dlg;
};

void BrowseFromMainDialogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dlg = std::make_unique<CSearchDlg>(nullptr);
    QVERIFY(m_dlg->Create());
    m_dlg->show();
    m_dlg->activateWindow();
    // setFocus gives a widget the keyboard only in an active window, so the tests must not start
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
}

void BrowseFromMainDialogTest::cleanup()
{
    m_dlg.reset();
    m_dir.reset();
}

// The values are tied to ExpectOtherInputsKept(): entry 2 of the file types is the "*.h" compared
// there, and one click must leave Match case checked. Change both methods together.
void BrowseFromMainDialogTest::TypeInputs()
{
    QTest::keyClicks(Item<QLineEdit>(IDC_FIND_WHAT), QStringLiteral("needle"));
    QTest::keyClicks(Item<QLineEdit>(IDC_FOLDER), QStringLiteral("/typed/by/hand"));
    Item<QComboBox>(IDC_FILE_TYPES)->setCurrentIndex(2);
    QTest::mouseClick(Item<QCheckBox>(IDC_MATCH_CASE), Qt::LeftButton);
}

// Leaves out the folder box, whose expected text differs from test to test. A failing check
// returns from this method only, but still marks the test as failed.
void BrowseFromMainDialogTest::ExpectOtherInputsKept() const
{
    QCOMPARE(Item<QLineEdit>(IDC_FIND_WHAT)->text(), QStringLiteral("needle"));
    QCOMPARE(Item<QComboBox>(IDC_FILE_TYPES)->currentText(), QStringLiteral("*.h"));
    QVERIFY(Item<QCheckBox>(IDC_MATCH_CASE)->isChecked());
    QVERIFY(!Item<QCheckBox>(IDC_WHOLE_WORD)->isChecked());
}

void BrowseFromMainDialogTest::browseButtonAndEnterOpenThePicker_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("click on ...") << false;
    QTest::newRow("Enter on ...") << true;
}

void BrowseFromMainDialogTest::browseButtonAndEnterOpenThePicker()
{
    QFETCH(bool, byEnter);
    bool shown = false;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        shown = true;
        ClickButton(browser, QDialogButtonBox::Cancel);
    });
    auto* browse = Item<QPushButton>(IDC_BROWSE);
    if (byEnter) {
        browse->setFocus(Qt::TabFocusReason);
        QTest::keyClick(browse, Qt::Key_Return);
    } else {
        QTest::mouseClick(browse, Qt::LeftButton);
    }
    QVERIFY(shown);
    // Pressing the button, by mouse or Enter, must open the picker and put nothing in the result
    // list.
    QCOMPARE(Item<CResultList>(IDC_RESULTS)->GetItemCount(), 0);
}

void BrowseFromMainDialogTest::pickerOpensAsConstructed()
{
    TypeInputs();
    QString caption, instruction, top;
    bool overMainWindow = false, nothingSelected = false, noStatusLine = false;
    // The values are copied out and compared after the browser has closed: a failing QCOMPARE in
    // here would leave only the lambda, before the click on Cancel.
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        caption = browser.windowTitle();
        instruction = browser.Instruction()->text();
        top = QString::fromStdString(browser.Model()->PathOf(browser.Model()->index(0, 0)));
        overMainWindow = browser.parentWidget() == m_dlg.get() && browser.isModal();
        nothingSelected = !browser.Tree()->currentIndex().isValid();
        noStatusLine = browser.StatusLine() == nullptr;
        ClickButton(browser, QDialogButtonBox::Cancel);
    });
    // Calls the handler directly; it returns after the steps above have cancelled the browser, so
    // the captured values are set by then.
    m_dlg->OnBrowse();
    QCOMPARE(caption, QString::fromLatin1(FolderBrowserDialog::kDefaultCaption));
    QCOMPARE(instruction, QStringLiteral("Select directory"));
    QCOMPARE(top, QStringLiteral("/"));
    QVERIFY(overMainWindow);
    QVERIFY(nothingSelected);  // the folder box's text is not handed over
    QVERIFY(noStatusLine);
}

void BrowseFromMainDialogTest::cancelKeepsEveryBox()
{
    TypeInputs();
    const std::string sub = Bytes(m_dir->path()) + "/sub";
    QVERIFY(::mkdir(sub.c_str(), 0700) == 0);
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        // A folder is really selected before Cancel, so the unchanged folder box shows that the
        // selection was dropped.
        ChooseFolder(browser, sub);
        ClickButton(browser, QDialogButtonBox::Cancel);
    });
    QTest::mouseClick(Item<QPushButton>(IDC_BROWSE), Qt::LeftButton);
    QCOMPARE(Item<QLineEdit>(IDC_FOLDER)->text(), QStringLiteral("/typed/by/hand"));
    ExpectOtherInputsKept();
}

void BrowseFromMainDialogTest::okPutsThePathIntoInFolderAndKeepsTheRest()
{
    TypeInputs();
    const std::string sub = Bytes(m_dir->path()) + "/sub";
    QVERIFY(::mkdir(sub.c_str(), 0700) == 0);
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        ChooseFolder(browser, sub);
        ClickButton(browser, QDialogButtonBox::Ok);
    });
    QTest::mouseClick(Item<QPushButton>(IDC_BROWSE), Qt::LeftButton);
    // The typed "/typed/by/hand" is replaced as a whole, not added to.
    QCOMPARE(Item<QLineEdit>(IDC_FOLDER)->text(), m_dir->path() + "/sub");
    ExpectOtherInputsKept();
}

void BrowseFromMainDialogTest::chosenFolderThatIsNotUtf8IsSearched()
{
    // A lone byte E9 at the end of a name is an unfinished UTF-8 sequence, so text decoded from
    // this path cannot stand in for its bytes.
    const std::string raw = Bytes(m_dir->path()) + "/caf\xe9";
    QVERIFY(::mkdir(raw.c_str(), 0700) == 0);
    const std::string file = raw + "/notes.h";
    {
        // fclose runs at the end of this block and flushes the line to the file, which the search
        // must be able to read.
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "w"), std::fclose);
        QVERIFY(out);
        std::fputs("a needle here\n", out.get());
    }
    QTest::keyClicks(Item<QLineEdit>(IDC_FIND_WHAT), QStringLiteral("needle"));
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        ChooseFolder(browser, raw);
        ClickButton(browser, QDialogButtonBox::Ok);
    });
    QTest::mouseClick(Item<QPushButton>(IDC_BROWSE), Qt::LeftButton);
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    auto* list = Item<CResultList>(IDC_RESULTS);
    const int rows = list->GetItemCount();
    // Reads the row only when there is exactly one; otherwise the text stays empty and the row
    // count below fails first.
    const std::string listed = rows == 1 ? std::string(list->GetItemText(0, 0)) : std::string();
    ::unlink(file.c_str());
    ::rmdir(raw.c_str());
    // Checked only after the file and folder are removed, because a failing QCOMPARE returns at
    // once and would skip the removal.
    QCOMPARE(rows, 1);
    QCOMPARE(QByteArray::fromStdString(listed), QByteArray::fromStdString(file));
}

// Supplies main() with a QApplication, which widgets need. The .moc is included below because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(BrowseFromMainDialogTest)
#include "BrowseFromMainDialogTest.moc"
