// Double-clicking a result whose file has a hostile name hands the desktop
// opener a URL naming exactly that file, bytes and all, and nothing reaches a
// shell. The opener is replaced by a recorder for the "file" scheme.
#include <sys/stat.h>

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "tests/hostile/TreeBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support_ui/OpenerRecorder.h"
#include "tests/support_ui/WindowSearchSteps.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

using namespace pelkin;
using test::OpenerRecorder;
using test::UrlPathBytes;

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

class HostileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void doubleClickOpensExactlyThatFile_data();
    void doubleClickOpensExactlyThatFile();

private:
    void Search(const std::string& folder);
    int RowOf(const std::string& path) const;
    void DoubleClickRow(int row);

    std::unique_ptr<test::TempDir> m_scratch;
    std::unique_ptr<CSearchDlg> m_dlg;
    CResultList* m_list = nullptr;
    OpenerRecorder m_opener;
};

void HostileNamesTest::init()
{
    m_opener.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
    m_scratch = std::make_unique<test::TempDir>();
    QVERIFY(test::ShowSearchDialog(m_dlg, m_list));
}

void HostileNamesTest::cleanup()
{
    m_dlg.reset();
    m_scratch.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void HostileNamesTest::Search(const std::string& folder)
{
    auto* findWhat = qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(IDC_FIND_WHAT));
    auto* inFolder = qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(IDC_FOLDER));
    QVERIFY(findWhat && inFolder);
    findWhat->clear();
    inFolder->clear();
    QTest::keyClicks(findWhat, "needle");
    QTest::keyClicks(inFolder, QString::fromStdString(folder));
    QTest::mouseClick(qobject_cast<QPushButton*>(m_dlg->GetDlgItem(IDC_FIND)), Qt::LeftButton);
    m_list->FlushPendingRows();
}

int HostileNamesTest::RowOf(const std::string& path) const
{
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row, 0) == path)
            return row;
    }
    return -1;
}

void HostileNamesTest::DoubleClickRow(int row)
{
    m_list->scrollTo(m_list->model()->index(row, 0));
    const QRect cell = m_list->visualRect(m_list->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void HostileNamesTest::doubleClickOpensExactlyThatFile_data()
{
    QTest::addColumn<QByteArray>("name");
    // Every name holds a dot, so the dialog's "*.*" collects it.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\x80.txt");
    QTest::newRow("newline") << QByteArray("new\nline.txt");
    QTest::newRow("leading dash") << QByteArray("-rf.txt");
    QTest::newRow("quotes") << QByteArray("it's \"quoted\".txt");
    QTest::newRow("command substitution") << QByteArray("$(touch pwned).txt");
    QTest::newRow("backticks") << QByteArray("`touch pwned`.txt");
    QTest::newRow("shell operators") << QByteArray("a b;c|d&e>f.txt");
    QTest::newRow("percent escapes") << QByteArray("%41%2F%00.txt");
    QTest::newRow("URL syntax") << QByteArray("#frag?q=1.txt");
    QTest::newRow("255 bytes") << (QByteArray(251, 'n') + ".txt");
    // The row text separates its fields with 0x01: a path holding that byte,
    // even one that looks like a line number's field, is still shown and opened whole.
    QTest::newRow("field separator") << QByteArray("a\x01" "b.txt");
    QTest::newRow("separator and digits") << QByteArray("a\x01" "12\x01" "b.txt");
    QTest::newRow("separator at the end") << QByteArray("a.txt\x01");
}

void HostileNamesTest::doubleClickOpensExactlyThatFile()
{
    QFETCH(QByteArray, name);
    const std::string root = *m_scratch / "root";
    hostile::MakeFolder(root);
    const std::string path = root + "/" + name.toStdString();
    hostile::WriteFile(path, "needle\n");
    // What a path cut at its first 0x01 would name, there to be opened by mistake.
    hostile::WriteFile(root + "/a", "no match\n");
    hostile::WriteFile(root + "/a.txt", "no match\n");

    Search(root);

    const int row = RowOf(path);
    QVERIFY2(row >= 0, "the file's row is missing or its path is not shown whole");
    m_opener.urls.clear();
    DoubleClickRow(row);
    QCOMPARE(m_opener.urls.size(), 1);
    QCOMPARE(m_opener.urls[0].scheme(), QStringLiteral("file"));
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QByteArray::fromStdString(path));
    QVERIFY(!Exists(*m_scratch / "pwned"));
    QVERIFY(!Exists(root + "/pwned"));
    QVERIFY(!Exists("pwned"));
}

QTEST_MAIN(HostileNamesTest)
#include "tst_hostilenames.moc"
