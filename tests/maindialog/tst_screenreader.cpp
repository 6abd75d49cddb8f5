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
#include "ui/CResultList.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"

using namespace pelkin;
using test::OpenerRecorder;
using test::UrlPathBytes;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ctrlEnterInTheListOpensTheFocusedRow_data();
    void ctrlEnterInTheListOpensTheFocusedRow();

private:
    void Search(const QString& findText);
    QWidget* Control(int id) const { return m_dlg->GetDlgItem(id); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSearchDlg> m_dlg;
    CResultList* m_list = nullptr;
    OpenerRecorder m_opener;
};

void ScreenReaderTest::init()
{
    m_opener.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    WriteFile(m_dir->filePath("a.txt"), "needle one\nnothing\nneedle two\nneedle three\n");
    m_dlg = std::make_unique<CSearchDlg>(nullptr);
    QVERIFY(m_dlg->Create());
    m_dlg->show();
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    m_list = qobject_cast<CResultList*>(Control(IDC_RESULTS));
    QVERIFY(m_list);
}

void ScreenReaderTest::cleanup()
{
    m_dlg.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void ScreenReaderTest::Search(const QString& findText)
{
    qobject_cast<QLineEdit*>(Control(IDC_FIND_WHAT))->setText(findText);
    qobject_cast<QLineEdit*>(Control(IDC_FOLDER))->setText(m_dir->path());
    QTest::mouseClick(qobject_cast<QPushButton*>(Control(IDC_FIND)), Qt::LeftButton);
    m_list->FlushPendingRows();
}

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
    QTest::keyClick(m_list, Qt::Key_Down);
    QTest::keyClick(m_list, Qt::Key_Down);
    QCOMPARE(m_list->currentIndex().row(), 2);
    WriteFile(m_dir->filePath("b.txt"), "one more needle\n");  // a new search would list it

    QTest::keyClick(m_list, Qt::Key(key), modifiers);
    QCOMPARE(m_opener.urls.size(), 1);
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QByteArray::fromStdString(m_list->GetItemText(2, 0)));
    QCOMPARE(m_list->GetItemCount(), 3);
    QCOMPARE(m_list->currentIndex().row(), 2);
    QVERIFY(m_dlg->isVisible());

    QTest::keyClick(m_list, Qt::Key_Return);
    m_list->FlushPendingRows();
    QCOMPARE(m_list->GetItemCount(), 4);
    QCOMPARE(m_opener.urls.size(), 1);
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
