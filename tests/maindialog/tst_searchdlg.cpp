// The main search dialog driven as a user drives it: typing, Enter in each
// control, clicks and double-clicks on the list, resizing, the system menu.
#include <sys/stat.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"
#include "tests/support_ui/KeySteps.h"
#include "tests/support_ui/OpenerRecorder.h"
#include "ui/CSearchDlg.h"
#include "ui/dialog/SystemMenu.h"
#include "ui/resources/ResourceIds.h"
#include "ui/resources/Resources.h"
#include "ui/results/CResultList.h"

using namespace pelkin;
using test::OpenerRecorder;
using test::UrlPathBytes;

namespace {

// Ends the next modal window over the dialog once it shows (the folder browser,
// the About box) and records that it was shown.
void CloseNextModal(QWidget* dialog, bool& shown, int attempts = 0)
{
    // Polls with a chain of 10 ms single-shot timers. Arm it before the step that opens the modal
    // window: that step may not return until the window is closed, and the timers then fire inside
    // the modal window's own event loop. With the dialog as context object, a pending timer dies
    // with the dialog. The flag is held by reference, so the caller's variable must outlive the
    // polling.
    QTimer::singleShot(10, dialog, [dialog, &shown, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog under test is skipped, so were it modal itself it would not be taken for the
        // window to close.
        if (modal && modal != dialog) {
            shown = true;
            modal->close();
        } else if (attempts < 300) {
            // Attempts 0 to 300 make 301 looks, about three seconds. After that the polling stops
            // quietly, the flag stays false, and the caller's check on it reports the failure.
            CloseNextModal(dialog, shown, attempts + 1);
        }
    });
}

// Creates the file or overwrites an existing one. The QFile destructor closes it, so the content
// is on disk when this returns. A failing QVERIFY marks the test as failed but leaves just this
// helper; the caller runs on.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each test
// function and each row of its _data table, so a test starts with a fresh dialog and folder. The
// tests work the dialog through its controls and compare the list with what the search engine
// gives for the same inputs.
class SearchDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void controlsStandAtTheirTemplatePlaces();
    void tabFollowsTheTemplateOrder();
    void enterInAControlRunsTheSearch_data();
    void enterInAControlRunsTheSearch();
    void enterOnBrowseDoesNotSearch();
    void emptyInputEmptiesTheListAndKeepsWidths_data();
    void emptyInputEmptiesTheListAndKeepsWidths();
    void findTwiceListsRowsOnce();
    void searchFindingNothingSizesColumnsToHeadings();
    void deleteInListKeepsTheDefaultButton();
    void doubleClickOpensTheRowsPath();
    void doubleClickBelowLastRowDoesNothing();
    void doubleClickOnOpenFailureRowHandsItsWholeText();
    void doubleClickOnRowOfRelativeFolderOpensThatFile();
    void doubleClickOnSeparatorInNameOpensExactlyThatFile_data();
    void doubleClickOnSeparatorInNameOpensExactlyThatFile();
    void cellColoursByColumn_data();
    void cellColoursByColumn();
    void cellsAreDrawnOnBlack();
    void resizingMovesTheRegisteredControls_data();
    void resizingMovesTheRegisteredControls();
    void cannotBeMadeSmallerThanAtStart();
    void escapeEndsTheDialog();
    void closeBoxEndsTheDialog();
    void f1AsksForHelpAndStaysOpen();
    void systemMenuOpensFromKeyAndBackground();
    void windowMenuKeysOpenTheSystemMenuFromEveryControl_data();
    void windowMenuKeysOpenTheSystemMenuFromEveryControl();
    void systemMenuCommands();
    void minimisedWindowShowsTheIconCentred();

    void controlsAreNamedForAScreenReader();
    void rowCountIsToldAfterEverySearch();
    void controlsKeepTheirPlacesUnderEveryStyle_data();
    void controlsKeepTheirPlacesUnderEveryStyle();

private:
    void TypeInputs(const QString& findText, const QString& folder);
    void PressEnterIn(QWidget* widget);
    QStringList ListedRows() const;
    QStringList EngineRows(const QString& findText, const QString& folder) const;
    QList<int> ColumnWidths() const;
    void DoubleClickRow(int row);

    // Looks a control up by its resource id and casts it to the wanted widget type. The result is
    // null if the type does not match, and the callers use it unchecked, so id and type must agree
    // with the dialog template.
    template <typename T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(m_dlg->GetDlgItem(id));
    }

    // Owns the dialog for one test: made in init(), destroyed in cleanup().
    std::unique_ptr<CSearchDlg> m_dlg;
    // Not owned. It is looked up through m_dlg in init() and not cleared in cleanup(), so it is
    // valid just between the two.
    CResultList* m_list = nullptr;
    // The folder that the tests search. Deleting the QTemporaryDir removes the folder with its
    // content, which happens when init() puts a new one in its place or when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Takes the file URLs that the dialog would otherwise hand to the desktop. It is registered by
    // address, so it has to live as long as the handler is set.
    OpenerRecorder m_opener;
};

void SearchDlgTest::init()
{
    // One test object serves the whole run, so URLs recorded by the test before would still be
    // here.
    m_opener.urls.clear();
    // From here on QDesktopServices::openUrl() calls the recorder's "open" slot for file URLs, and
    // no desktop application starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Known content to search: "needle" stands on two lines of a.cpp and one of b.h, and in
    // sub/c.java once as "Needle" and once in small letters. Several tests count on these lines,
    // so a change here shifts their row counts.
    WriteFile(m_dir->filePath("a.cpp"), "int needle = 1;\nno match\nneedle again\n");
    WriteFile(m_dir->filePath("b.h"), "// needle in a header\n");
    QDir(m_dir->path()).mkdir("sub");
    WriteFile(m_dir->filePath("sub/c.java"), "class Needle {}\nneedle();\n");

    m_dlg = std::make_unique<CSearchDlg>(nullptr);
    QVERIFY(m_dlg->Create());
    m_dlg->show();
    m_dlg->activateWindow();
    // Focus and key tests need the active window; without this wait QApplication::focusWidget()
    // could still be null.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    m_list = qobject_cast<CResultList*>(m_dlg->GetDlgItem(IDC_RESULTS));
    QVERIFY(m_list);
}

void SearchDlgTest::cleanup()
{
    // The dialog goes first, while file URLs are still caught by the recorder.
    m_dlg.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Key clicks add to what a box already holds, so a test that types a second time has to clear the
// box first. An empty string leaves its box as it was.
void SearchDlgTest::TypeInputs(const QString& findText, const QString& folder)
{
    QTest::keyClicks(Item<QLineEdit>(IDC_FIND_WHAT), findText);
    QTest::keyClicks(Item<QLineEdit>(IDC_FOLDER), folder);
}

// Gives the control the focus as Tab would, so the dialog can react to the focus change, for
// instance by moving the default button, before Enter arrives. The dialog must be the active
// window, or the focus check fails.
void SearchDlgTest::PressEnterIn(QWidget* widget)
{
    widget->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Return);
}

// Joins the cells of a row with the field separator, which gives the form in which the engine
// hands rows to its sink, so the result can be compared directly with EngineRows(). The text is
// decoded as UTF-8; tests with names that are not valid UTF-8 compare the cells as bytes instead.
QStringList SearchDlgTest::ListedRows() const
{
    QStringList rows;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m_list->GetColumnCount(); ++column)
            cells << QString::fromStdString(m_list->GetItemText(row, column));
        rows << cells.join(QChar(FIELD_SEPARATOR));
    }
    return rows;
}

// Runs the search without the dialog to get the expected rows. Only text, folder and the "*.*"
// pattern are set, the rest of the request keeps its defaults, so the result matches the dialog
// while its check boxes and file type are as at the start.
QStringList SearchDlgTest::EngineRows(const QString& findText, const QString& folder) const
{
    SearchRequest request;
    request.findText = findText.toStdString();
    request.folder = folder.toStdString();
    request.pattern = "*.*";
    test::RecordingSink sink;
    RunSearch(request, sink);
    QStringList rows;
    for (const std::string& row : sink.rows)
        rows << QString::fromStdString(row);
    return rows;
}

QList<int> SearchDlgTest::ColumnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < m_list->GetColumnCount(); ++column)
        widths << m_list->GetColumnWidth(column);
    return widths;
}

// Rows may still be waiting to be put into the view, so they are flushed before the cell's place
// is asked for. The click goes to the viewport, which is the widget that receives the mouse events
// of an item view and whose coordinates visualRect() uses.
void SearchDlgTest::DoubleClickRow(int row)
{
    m_list->FlushPendingRows();
    const QRect cell = m_list->visualRect(m_list->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void SearchDlgTest::startState()
{
    auto* combo = Item<QComboBox>(IDC_FILE_TYPES);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"*.*", "*.cpp", "*.h", "*.java"}));
    QCOMPARE(combo->currentText(), QStringLiteral("*.*"));
    QVERIFY(Item<QLineEdit>(IDC_FIND_WHAT)->text().isEmpty());
    QVERIFY(Item<QLineEdit>(IDC_FOLDER)->text().isEmpty());
    QVERIFY(!Item<QCheckBox>(IDC_MATCH_CASE)->isChecked());
    QVERIFY(!Item<QCheckBox>(IDC_WHOLE_WORD)->isChecked());
    QCOMPARE(QApplication::focusWidget(), m_dlg->GetDlgItem(IDC_FIND_WHAT));
    QVERIFY(Item<QPushButton>(IDC_FIND)->isDefault());
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Pelkin"));

    QCOMPARE(m_list->GetColumnCount(), 3);
    QCOMPARE(m_list->GetColumnHeading(0), std::string("File Name"));
    QCOMPARE(m_list->GetColumnHeading(1), std::string("Line Number"));
    QCOMPARE(m_list->GetColumnHeading(2), std::string("Line"));
    QCOMPARE(m_list->GetItemCount(), 0);
    // The width limits are worked out from the header's own font, so they hold whatever font the
    // system picks. The upper limit leaves eight average characters for margins. The last column
    // is left out of this loop because it has to fill the rest of the list, which the sum of the
    // widths checks afterwards.
    const QFontMetrics metrics(m_list->horizontalHeader()->font());
    for (int column = 0; column < 2; ++column) {
        const int heading = metrics.horizontalAdvance(QString::fromStdString(m_list->GetColumnHeading(column)));
        QVERIFY2(m_list->GetColumnWidth(column) >= heading, "at least the heading");
        QVERIFY2(m_list->GetColumnWidth(column) <= heading + 8 * metrics.averageCharWidth(), "sized to the heading");
    }
    const QList<int> widths = ColumnWidths();
    QVERIFY2(widths[0] + widths[1] + widths[2] >= m_list->viewport()->width(), "the last column reaches the right edge");

    const QList<SystemMenu::Item> menu = m_dlg->GetSystemMenu()->Items();
    // Guards the index size() - 2 in the next check. The tail of the menu has to be a separator
    // followed by the About entry.
    QVERIFY(menu.size() >= 2);
    QVERIFY(menu[menu.size() - 2].separator);
    QCOMPARE(menu.last().id, IDM_ABOUT);
    QCOMPARE(menu.last().text, QStringLiteral("&About"));
    QVERIFY(!m_dlg->windowIcon().isNull());
}

void SearchDlgTest::controlsStandAtTheirTemplatePlaces()
{
    // The expected places are calculated from the template itself, in dialog units turned to
    // pixels by the dialog, so the test holds for any font size and follows changes of the
    // template.
    const DialogTemplate* t = FindDialogTemplate(IDD_SEARCH_DIALOG);
    QCOMPARE(m_dlg->size(), m_dlg->DialogUnitsToPixels(0, 0, t->cx, t->cy).size());
    for (const ControlTemplate& c : t->controls) {
        // Entries without an id of their own, such as the labels, cannot be found through
        // GetDlgItem().
        if (c.id == NO_CONTROL_ID)
            continue;
        const QRect placed = m_dlg->GetDlgItem(c.id)->geometry();
        const QRect mapped = m_dlg->DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
        QCOMPARE(placed.topLeft(), mapped.topLeft());
        if (c.kind != ControlKind::CheckBox)  // a check box may run wider, to show its whole text
            QCOMPARE(placed.width(), mapped.width());
        if (c.kind != ControlKind::ComboBox)  // the closed box, without its drop-down list
            QCOMPARE(placed.height(), mapped.height());
    }
}

// Notes the focused control before each Tab, so the first entry is the control that has the focus
// at the start. Eight Tabs pass eight controls and must end where they began. The key goes to
// whichever control has the focus, so a control that kept Tab for itself, as a list might, would
// show up twice in a row.
void SearchDlgTest::tabFollowsTheTemplateOrder()
{
    QList<int> visited;
    for (int i = 0; i < 8; ++i) {
        visited << QApplication::focusWidget()->property("controlId").toInt();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QList<int>{IDC_FIND_WHAT, IDC_FIND, IDC_FILE_TYPES, IDC_FOLDER, IDC_BROWSE, IDC_RESULTS,
                                  IDC_MATCH_CASE, IDC_WHOLE_WORD}));
    QCOMPARE(QApplication::focusWidget(), m_dlg->GetDlgItem(IDC_FIND_WHAT));
}

void SearchDlgTest::enterInAControlRunsTheSearch_data()
{
    QTest::addColumn<int>("controlId");
    QTest::newRow("find box") << IDC_FIND_WHAT;
    QTest::newRow("folder box") << IDC_FOLDER;
    QTest::newRow("closed file-type list") << IDC_FILE_TYPES;
    QTest::newRow("match case") << IDC_MATCH_CASE;
    QTest::newRow("whole word") << IDC_WHOLE_WORD;
    QTest::newRow("result list") << IDC_RESULTS;
    QTest::newRow("find button") << IDC_FIND;
}

void SearchDlgTest::enterInAControlRunsTheSearch()
{
    QFETCH(int, controlId);
    TypeInputs("needle", m_dir->path());
    const QStringList expected = EngineRows("needle", m_dir->path());
    // Keeps the comparison from passing on two empty lists. a.cpp and b.h give three rows between
    // them, so four or more also means that the subfolder was searched.
    QVERIFY(expected.size() >= 4);
    PressEnterIn(m_dlg->GetDlgItem(controlId));
    QCOMPARE(ListedRows(), expected);
    // Enter must run the search without also accepting, and so closing, the dialog.
    QVERIFY(m_dlg->isVisible());
}

void SearchDlgTest::enterOnBrowseDoesNotSearch()
{
    TypeInputs("needle", m_dir->path());
    bool browserShown = false;
    // Armed before Enter is pressed, because the folder browser is modal and holds up the key
    // click until it is closed.
    CloseNextModal(m_dlg.get(), browserShown);
    PressEnterIn(m_dlg->GetDlgItem(IDC_BROWSE));
    QVERIFY(browserShown);
    QCOMPARE(m_list->GetItemCount(), 0);
    // Closing the browser need not make the dialog active again at once, and the focus check in
    // PressEnterIn() needs it active.
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    QVERIFY(m_dlg->isVisible());
    // Leaving "..." gives the default back to "&Find".
    PressEnterIn(m_dlg->GetDlgItem(IDC_FOLDER));
    QCOMPARE(ListedRows(), EngineRows("needle", m_dir->path()));
}

void SearchDlgTest::emptyInputEmptiesTheListAndKeepsWidths_data()
{
    QTest::addColumn<int>("clearedBox");
    QTest::newRow("empty find text") << IDC_FIND_WHAT;
    QTest::newRow("empty folder") << IDC_FOLDER;
}

// The list is filled first, so that the empty box has something to clear. The other box keeps its
// text: one empty input is enough. The widths must stay as the search left them, unlike after a
// search that ran and found nothing, which sets them back to the headings.
void SearchDlgTest::emptyInputEmptiesTheListAndKeepsWidths()
{
    QFETCH(int, clearedBox);
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    QVERIFY(m_list->GetItemCount() > 0);
    const QList<int> widths = ColumnWidths();

    auto* box = Item<QLineEdit>(clearedBox);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_list->GetItemCount(), 0);
    QCOMPARE(ColumnWidths(), widths);
}

// A second search has to replace the rows of the first; if it added to them, the list would be
// twice as long as the engine's result.
void SearchDlgTest::findTwiceListsRowsOnce()
{
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    QCOMPARE(ListedRows(), EngineRows("needle", m_dir->path()));
}

void SearchDlgTest::searchFindingNothingSizesColumnsToHeadings()
{
    const QList<int> atStart = ColumnWidths();
    // The long name widens the first column and the 300 characters after the match widen the last
    // one, so that there is something to shrink back.
    WriteFile(m_dir->filePath("a-file-with-a-rather-long-name-to-widen-the-first-column.txt"),
              "needle " + QByteArray(300, 'x') + "\n");
    TypeInputs("needle", m_dir->path());
    QTest::keyClick(Item<QLineEdit>(IDC_FOLDER), Qt::Key_Return);
    // Without this the final comparison could pass on columns that had never changed.
    QVERIFY(ColumnWidths()[0] > atStart[0]);

    Item<QLineEdit>(IDC_FIND_WHAT)->clear();
    // The find box was cleared just before, since typing appends. The empty folder argument leaves
    // the folder box as it is, so this is a real search without a match, not a search with an
    // empty input.
    TypeInputs("nowhere to be found", QString());
    QTest::keyClick(Item<QLineEdit>(IDC_FIND_WHAT), Qt::Key_Return);
    QCOMPARE(m_list->GetItemCount(), 0);
    QCOMPARE(ColumnWidths(), atStart);
}

// Delete pressed in the list must neither remove a row nor take the default away from the Find
// button. Enter in the find box afterwards shows that the default still works, because it runs the
// search again.
void SearchDlgTest::deleteInListKeepsTheDefaultButton()
{
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_Delete);
    QCOMPARE(m_list->GetItemCount(), EngineRows("needle", m_dir->path()).size());
    PressEnterIn(m_dlg->GetDlgItem(IDC_FIND_WHAT));
    QVERIFY(m_dlg->isVisible());
    QVERIFY(Item<QPushButton>(IDC_FIND)->isDefault());
    QCOMPARE(ListedRows(), EngineRows("needle", m_dir->path()));
}

void SearchDlgTest::doubleClickOpensTheRowsPath()
{
    // A name that is not valid UTF-8 reaches the opener byte for byte.
    const QByteArray oddName = QFile::encodeName(m_dir->path()) + "/odd-\xff\xfe name%20#?.txt";
    // Made with C file calls because QFile takes its name as a QString, which cannot be relied on
    // to carry the bytes 0xff and 0xfe unchanged. The "%20", "#" and "?" in the name have a
    // meaning in URLs and would change or cut the path if they were not encoded.
    FILE* raw = std::fopen(oddName.constData(), "w");
    QVERIFY(raw);
    std::fputs("needle\n", raw);
    std::fclose(raw);
    // Runs on every way out, including the return inside a failing QVERIFY, and removes the file
    // by its exact bytes.
    const auto removeOdd = qScopeGuard([&] { std::remove(oddName.constData()); });
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    int oddRow = -1;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        // Compared as bytes: decoding to QString would replace the invalid ones, and the name
        // could no longer be told apart exactly.
        if (QByteArray::fromStdString(m_list->GetItemText(row, 0)) == oddName)
            oddRow = row;
    }
    QVERIFY(oddRow >= 0);

    // An ordinary row and the odd one; the recorder is emptied in between so that the count of one
    // holds for each double-click.
    for (int row : {0, oddRow}) {
        m_opener.urls.clear();
        DoubleClickRow(row);
        QCOMPARE(m_opener.urls.size(), 1);
        QCOMPARE(m_opener.urls[0].scheme(), QStringLiteral("file"));
        QCOMPARE(UrlPathBytes(m_opener.urls[0]), QByteArray::fromStdString(m_list->GetItemText(row, 0)));
    }
}

void SearchDlgTest::doubleClickBelowLastRowDoesNothing()
{
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    m_list->FlushPendingRows();
    const int last = m_list->GetItemCount() - 1;
    const QRect lastCell = m_list->visualRect(m_list->model()->index(last, 0));
    // A point in the room where the next row would be. With a row height of 20 and the last row
    // ending at y = 99, it lies at 99 + 10 + 2 = 111.
    const QPoint below(lastCell.center().x(), lastCell.bottom() + lastCell.height() / 2 + 2);
    // Outside the viewport the click would prove nothing, so the list must have free space under
    // its rows.
    QVERIFY2(below.y() < m_list->viewport()->height(), "room below the last row");
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    QVERIFY(m_opener.urls.isEmpty());
    QVERIFY(m_dlg->isVisible());
}

void SearchDlgTest::doubleClickOnOpenFailureRowHandsItsWholeText()
{
    const QString fifo = m_dir->filePath("pipe.txt");
    // The search is expected to report a named pipe as a file it could not open, and not to wait
    // for somebody to write to it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    // The failure row carries this text in its first column, where a match row has its path, so a
    // double-click treats the whole sentence as the file name.
    const QByteArray failure = "Could not open file " + QFile::encodeName(fifo);
    int failureRow = -1;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (QByteArray::fromStdString(m_list->GetItemText(row, 0)) == failure)
            failureRow = row;
    }
    QVERIFY(failureRow >= 0);
    DoubleClickRow(failureRow);
    QCOMPARE(m_opener.urls.size(), 1);
    // The text is a relative file name: it names a file below the current folder.
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QFile::encodeName(QDir::currentPath()) + "/" + failure);
}

// A folder typed relative to the current folder: the opener, which runs elsewhere,
// gets the file that the search read.
void SearchDlgTest::doubleClickOnRowOfRelativeFolderOpensThatFile()
{
    QDir(m_dir->path()).mkdir("rel");
    QFile file(m_dir->filePath("rel/a.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("needle\n");
    // The object lives until the end of the test, so it is closed here by hand; otherwise the text
    // could still be in its buffer when the search reads the file.
    file.close();
    // The current folder belongs to the whole process, so it is kept and put back for the tests
    // that follow.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    TypeInputs("needle", "rel");
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    QCOMPARE(m_list->GetItemCount(), 1);
    // The row shows the path as typed, relative. The absolute path is expected only in the URL
    // that reaches the opener.
    QCOMPARE(QByteArray::fromStdString(m_list->GetItemText(0, 0)), QByteArray("rel/a.txt"));

    DoubleClickRow(0);
    // The double-click came while the current folder was still the one that "rel" was typed
    // against. The recorded URL is checked after the change back, so it has to hold the full path
    // by itself.
    QDir::setCurrent(before);

    QCOMPARE(m_opener.urls.size(), 1);
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), QFile::encodeName(m_dir->filePath("rel/a.txt")));
}

void SearchDlgTest::doubleClickOnSeparatorInNameOpensExactlyThatFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("match row") << QByteArray("x\x01" "12\x01" "y.txt") << true;
    QTest::newRow("open-failure row") << QByteArray("x\x01" "pipe.txt") << false;
}

void SearchDlgTest::doubleClickOnSeparatorInNameOpensExactlyThatFile()
{
    // The file that the name cut at its first 0x01 would be, there to be opened by mistake.
    QFETCH(QByteArray, name);
    QFETCH(bool, canOpen);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QByteArray path = folder + "/" + name;
    WriteFile(m_dir->filePath("x"), "needle\n");
    // A regular file gives a match row and a named pipe gives an open-failure row. Both are made
    // through C calls with the exact bytes of the name.
    if (canOpen) {
        FILE* raw = std::fopen(path.constData(), "w");
        QVERIFY(raw);
        std::fputs("needle\n", raw);
        std::fclose(raw);
    } else {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    }
    const auto remove = qScopeGuard([&] { std::remove(path.constData()); });
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);

    // The whole text that the first column must show, with the 0x01 bytes still in it. The loop
    // compares for equality, so the row of the file "x" cannot be taken for it.
    const QByteArray shown = canOpen ? path : "Could not open file " + path;
    int row = -1;
    for (int r = 0; r < m_list->GetItemCount(); ++r) {
        if (QByteArray::fromStdString(m_list->GetItemText(r, 0)) == shown)
            row = r;
    }
    QVERIFY2(row >= 0, "the row's first column shows the whole name");
    // Only a match row has a line number and a text. The text keeps the newline that ends the line
    // in the file.
    if (canOpen) {
        QCOMPARE(QByteArray::fromStdString(m_list->GetItemText(row, 1)), QByteArray("1"));
        QCOMPARE(QByteArray::fromStdString(m_list->GetItemText(row, 2)), QByteArray("needle\n"));
    }
    DoubleClickRow(row);
    QCOMPARE(m_opener.urls.size(), 1);
    // An open-failure row's text is a relative name, below the current folder.
    const QByteArray opened = canOpen ? shown : QFile::encodeName(QDir::currentPath()) + "/" + shown;
    QCOMPARE(UrlPathBytes(m_opener.urls[0]), opened);
}

void SearchDlgTest::cellColoursByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("text");
    QTest::newRow("file name") << 0 << QColor(128, 128, 255);
    QTest::newRow("line number") << 1 << QColor(0, 255, 0);
    QTest::newRow("line") << 2 << QColor(255, 0, 0);
    // The list has three columns, numbered 0 to 2. This row asks for one past them, which must
    // fall back to the colour of the last.
    QTest::newRow("a further column") << 3 << QColor(255, 0, 0);
}

void SearchDlgTest::cellColoursByColumn()
{
    QFETCH(int, column);
    QFETCH(QColor, text);
    // The list is empty here, so the handler must pick the colours from the column alone, whatever
    // row it is given. Both colours start as white, so one that is left unset fails the
    // comparison.
    for (int row : {0, 7}) {
        ResultCellDraw cell{row, column, QColor(Qt::white), QColor(Qt::white)};
        m_dlg->OnCustomdrawResults(cell);
        QCOMPARE(cell.clrTextBk, QColor(0, 0, 0));
        QCOMPARE(cell.clrText, text);
    }
}

void SearchDlgTest::cellsAreDrawnOnBlack()
{
    TypeInputs("needle", m_dir->path());
    QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
    m_list->FlushPendingRows();
    // A selected row may be painted in the selection colours, which would hide the ones tested
    // here.
    m_list->clearSelection();
    const QImage shot = m_list->viewport()->grab().toImage();
    // On a scaled screen the picture has more pixels than the widget has units, so widget
    // positions are multiplied by this before a pixel is read.
    const qreal ratio = shot.devicePixelRatio();
    const QList<QColor> colours{QColor(128, 128, 255), QColor(0, 255, 0), QColor(255, 0, 0)};
    for (int column = 0; column < 3; ++column) {
        const QRect cell = m_list->visualRect(m_list->model()->index(0, column));
        bool black = false;
        bool coloured = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // The last column can reach past the right edge of the picture, so the scan stops
            // there.
            for (int x = cell.left(); x <= qMin(cell.right(), shot.width() - 1); ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * ratio);
                black |= c == QColor(0, 0, 0);
                const QColor& want = colours[column];
                // Edges of letters are blended with the background, so a pixel counts as coloured
                // if each channel is less than 40 away. For green (0, 255, 0) a pixel of (10, 220,
                // 5) counts, while (0, 200, 0) does not, being 55 away. Black is compared exactly,
                // as the background is a plain fill.
                coloured |= qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 &&
                            qAbs(c.blue() - want.blue()) < 40;
            }
        }
        QVERIFY2(black, qPrintable(QStringLiteral("column %1 on black").arg(column)));
        QVERIFY2(coloured, qPrintable(QStringLiteral("column %1 in its colour").arg(column)));
    }
    // Below the last row the list keeps its own background.
    const QRect last = m_list->visualRect(m_list->model()->index(m_list->GetItemCount() - 1, 0));
    // Two row heights under the last row, clear of its cells: with a height of 20 and a bottom at
    // 99 this is y = 139.
    const QPoint below(last.center().x(), last.bottom() + 2 * last.height());
    QVERIFY(shot.pixelColor(below * ratio) != QColor(0, 0, 0));
}

void SearchDlgTest::resizingMovesTheRegisteredControls_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("wider") << 120 << 0;
    QTest::newRow("taller") << 0 << 90;
    QTest::newRow("both") << 200 << 150;
}

void SearchDlgTest::resizingMovesTheRegisteredControls()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QHash<int, QRect> before;
    QList<QWidget*> labels;
    // Labels have no id to look them up by, so they are found by type among the direct children.
    // Labels deeper down, inside other controls, are left out.
    for (QLabel* label : m_dlg->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        labels << label;
    QCOMPARE(labels.size(), 3);
    QHash<QWidget*, QRect> labelsBefore;
    for (QWidget* label : labels)
        labelsBefore[label] = label->geometry();
    for (int id : {IDC_FIND, IDC_BROWSE, IDC_FIND_WHAT, IDC_FILE_TYPES, IDC_FOLDER, IDC_RESULTS, IDC_MATCH_CASE,
                   IDC_WHOLE_WORD})
        before[id] = m_dlg->GetDlgItem(id)->geometry();

    m_dlg->resize(m_dlg->size() + QSize(dx, dy));
    // Retried until the layout has followed the new size, after which the other controls are read
    // directly. The list takes the whole change: with dx = 200 and dy = 150 its right edge moves
    // by 200 and its bottom by 150.
    QTRY_COMPARE(m_dlg->GetDlgItem(IDC_RESULTS)->geometry(), before[IDC_RESULTS].adjusted(0, 0, dx, dy));
    // The two buttons move with the right edge and keep their size.
    for (int id : {IDC_FIND, IDC_BROWSE})
        QCOMPARE(m_dlg->GetDlgItem(id)->geometry(), before[id].translated(dx, 0));
    // The input boxes stretch to the right and keep their height, so they stay clear of the
    // buttons that move by the same dx.
    for (int id : {IDC_FIND_WHAT, IDC_FILE_TYPES, IDC_FOLDER})
        QCOMPARE(m_dlg->GetDlgItem(id)->geometry(), before[id].adjusted(0, 0, dx, 0));
    // The check boxes stay put, as do the labels after them.
    for (int id : {IDC_MATCH_CASE, IDC_WHOLE_WORD})
        QCOMPARE(m_dlg->GetDlgItem(id)->geometry(), before[id]);
    for (QWidget* label : labels)
        QCOMPARE(label->geometry(), labelsBefore[label]);

    // Back to the start size: every control back on its place.
    m_dlg->resize(m_dlg->size() - QSize(dx, dy));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QTRY_COMPARE(m_dlg->GetDlgItem(it.key())->geometry(), it.value());
}

// Width and height are held to the start size separately. From a start of 400 by 300, a request
// for 300 by 220 stays at 400 by 300, and one for 350 by 340 becomes 400 by 340.
void SearchDlgTest::cannotBeMadeSmallerThanAtStart()
{
    const QSize start = m_dlg->size();
    m_dlg->resize(start - QSize(100, 80));
    QCOMPARE(m_dlg->size(), start);
    m_dlg->resize(start.width() - 50, start.height() + 40);
    QCOMPARE(m_dlg->size(), QSize(start.width(), start.height() + 40));
}

void SearchDlgTest::escapeEndsTheDialog()
{
    QTest::keyClick(Item<QLineEdit>(IDC_FIND_WHAT), Qt::Key_Escape);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

void SearchDlgTest::closeBoxEndsTheDialog()
{
    // Closing the window has to end the dialog with the same result as Escape, so a caller cannot
    // tell the two apart.
    QVERIFY(m_dlg->close());
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

void SearchDlgTest::f1AsksForHelpAndStaysOpen()
{
    QSignalSpy help(m_dlg.get(), &CSearchDlg::helpRequested);
    QTest::keyClick(Item<QLineEdit>(IDC_FIND_WHAT), Qt::Key_F1);
    QCOMPARE(help.count(), 1);
    // F1 together with Shift is not a request for help, so the count stays at one.
    QTest::keyClick(m_list, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(help.count(), 1);
    QVERIFY(m_dlg->isVisible());
}

void SearchDlgTest::systemMenuOpensFromKeyAndBackground()
{
    SystemMenu* menu = m_dlg->GetSystemMenu();
    QTest::keyClick(Item<QLineEdit>(IDC_FIND_WHAT), Qt::Key_Space, Qt::AltModifier);
    // PopupMenu() can be null while no menu is open, so it is tested before it is used, and
    // retried because the menu may come up only after some events have run.
    QTRY_VERIFY(menu->PopupMenu() && menu->PopupMenu()->isVisible());
    QStringList texts;
    // Separators are written as "-" so that their places are compared too. Close is then entry 4
    // and About entry 6, the indexes used below.
    for (QAction* action : menu->PopupMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{"&Restore", "Mi&nimize", "Ma&ximize", "-", "&Close", "-", "&About"}));
    QVERIFY(!menu->PopupMenu()->actions().first()->isEnabled());  // not minimised or maximised: no Restore
    // "Close" shows Alt+F4 as its shortcut; a screen reader hears the name and the shortcut apart.
    QAction* close = menu->PopupMenu()->actions().at(4);
    QCOMPARE(close->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    QVERIFY(close->isShortcutVisibleInContextMenu());
    // Separators count as children here, so the accessible indexes are the same as those of the
    // actions. The names come without the "&" that marks the mnemonic.
    QAccessibleInterface* menuAccessible = QAccessible::queryAccessibleInterface(menu->PopupMenu());
    QVERIFY(menuAccessible && menuAccessible->childCount() == 7);
    QCOMPARE(menuAccessible->child(4)->text(QAccessible::Name), QStringLiteral("Close"));
    QCOMPARE(menuAccessible->child(4)->text(QAccessible::Accelerator), QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText));
    QCOMPARE(menuAccessible->child(6)->text(QAccessible::Name), QStringLiteral("About"));
    menu->PopupMenu()->close();
    // Alt+Space must not put a space into the box that had the focus.
    QVERIFY(Item<QLineEdit>(IDC_FIND_WHAT)->text().isEmpty());

    // A right-click on the background opens it; one on a control does not.
    const QPoint background = m_dlg->GetDlgItem(IDC_WHOLE_WORD)->geometry().topRight() + QPoint(20, 0);
    QVERIFY(!m_dlg->childAt(background));
    QContextMenuEvent onBackground(QContextMenuEvent::Mouse, background, m_dlg->mapToGlobal(background));
    QApplication::sendEvent(m_dlg.get(), &onBackground);
    QTRY_VERIFY(menu->PopupMenu() && menu->PopupMenu()->isVisible());
    menu->PopupMenu()->close();
    // Waits until the closed menu is gone, so that the check on the button cannot see the old one.
    QTRY_VERIFY(!menu->PopupMenu());

    auto* find = m_dlg->GetDlgItem(IDC_FIND);
    QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(2, 2), find->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(find, &onButton);
    QVERIFY(!menu->PopupMenu() || !menu->PopupMenu()->isVisible());
}

void SearchDlgTest::windowMenuKeysOpenTheSystemMenuFromEveryControl_data()
{
    QTest::addColumn<int>("controlId");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const QList<QPair<const char*, int>> controls = {
        {"find box", IDC_FIND_WHAT}, {"Find button", IDC_FIND},    {"file types", IDC_FILE_TYPES},
        {"folder box", IDC_FOLDER},  {"... button", IDC_BROWSE},   {"result list", IDC_RESULTS},
        {"Match Case", IDC_MATCH_CASE}, {"Match whole word only", IDC_WHOLE_WORD},
    };
    const QList<std::tuple<const char*, int, int>> keys = {
        {"Alt+Space", Qt::Key_Space, int(Qt::AltModifier)},
        {"Menu key", Qt::Key_Menu, int(Qt::NoModifier)},
        {"Shift+F10", Qt::Key_F10, int(Qt::ShiftModifier)},
    };
    // Three keys for eight controls give 24 rows, named for example "Alt+Space in find box".
    for (const auto& [keyName, key, modifiers] : keys)
        for (const auto& [controlName, id] : controls)
            QTest::addRow("%s in %s", keyName, controlName) << id << key << modifiers;
}

// Space alone presses a focused button or toggles a check box, and an edit box has a
// menu of its own; the window menu's keys open the window menu wherever the focus is,
// and nothing else happens.
void SearchDlgTest::windowMenuKeysOpenTheSystemMenuFromEveryControl()
{
    QFETCH(int, controlId);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget* control = m_dlg->GetDlgItem(controlId);
    // Shortcuts and keyboard requests depend on the focus, so the test stops here if the control
    // does not get it.
    QVERIFY(test::FocusOn(*control));
    SystemMenu* menu = m_dlg->GetSystemMenu();
    // Checks that the open popup is the system menu, and not for instance the edit box's own menu,
    // then closes it and waits until it is gone so the next delivery starts with none open. The
    // macros return from the lambda alone, but a failure is still recorded for the test.
    const auto expectTheSystemMenu = [&] {
        QTRY_VERIFY(menu->PopupMenu() && menu->PopupMenu()->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), menu->PopupMenu());
        menu->PopupMenu()->close();
        QTRY_VERIFY(!menu->PopupMenu());
        QVERIFY(!QApplication::activePopupWidget());
    };
    const auto keyboardModifiers = Qt::KeyboardModifiers(modifiers);

    QTest::keyClick(control, Qt::Key(key), keyboardModifiers);
    expectTheSystemMenu();

    // The same key delivered straight to the control, as when the window is not
    // the active one and no shortcut sees it (a modal window just closed).
    test::SendKeyStraightTo(*control, Qt::Key(key), keyboardModifiers);
    expectTheSystemMenu();

    // What an X server makes of the Menu key before the key itself: a context-menu
    // request from the keyboard to the focused control.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1), control->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(control, &request);
    expectTheSystemMenu();

    // Signs of a key that also did its ordinary work: a folder browser opened by the "..." button,
    // a toggled check box or a space typed into the find box.
    QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == m_dlg.get());
    QVERIFY(!Item<QCheckBox>(IDC_MATCH_CASE)->isChecked());
    QVERIFY(!Item<QCheckBox>(IDC_WHOLE_WORD)->isChecked());
    QVERIFY(Item<QLineEdit>(IDC_FIND_WHAT)->text().isEmpty());
}

void SearchDlgTest::systemMenuCommands()
{
    SystemMenu* menu = m_dlg->GetSystemMenu();
    // Opens the menu, finds the entry by its text including the "&", and triggers it. The enabled
    // check matters because trigger() does nothing on a disabled action. The events are run at the
    // end so that work which the command has put off is done before the caller looks.
    auto choose = [&](const QString& text) {
        menu->Popup(m_dlg->mapToGlobal(QPoint(10, 10)));
        QAction* chosen = nullptr;
        for (QAction* action : menu->PopupMenu()->actions())
            if (action->text() == text)
                chosen = action;
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();
        menu->PopupMenu()->close();
        QCoreApplication::processEvents();
    };

    bool aboutShown = false;
    // Set up before the command is chosen: the About box is modal, and choosing it may not return
    // until the box is closed.
    CloseNextModal(m_dlg.get(), aboutShown);
    choose("&About");
    QTRY_VERIFY(aboutShown);
    QVERIFY(m_dlg->isVisible());
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The main dialog must be the one visible dialog left, so the About box is really closed and
    // was opened just once.
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                           [](QWidget* w) { return w->isVisible() && qobject_cast<QDialog*>(w); }),
             1);

    choose("Ma&ximize");
    QTRY_VERIFY(m_dlg->isMaximized());
    // Restore is disabled in a window of normal size and must become available once it is
    // maximised, or the next choose() would fail.
    QVERIFY(menu->Items().first().enabled);  // Restore now
    choose("&Restore");
    QTRY_VERIFY(!m_dlg->isMaximized());

    // Close has to go through rejection, exactly once, as Escape and the close box do.
    QSignalSpy rejected(m_dlg.get(), &QDialog::rejected);
    choose("&Close");
    QTRY_VERIFY(!m_dlg->isVisible());
    QCOMPARE(rejected.count(), 1);
}

void SearchDlgTest::minimisedWindowShowsTheIconCentred()
{
    m_dlg->OnSysCommand(COMMAND_SHOW_MINIMIZED);
    QVERIFY(m_dlg->isMinimized());
    // The dialog's own painting, where the system shows the minimised window.
    QImage shot(m_dlg->size(), QImage::Format_ARGB32);
    // Child widgets are left out of the rendering, so the controls cannot cover the icon.
    m_dlg->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const qreal ratio = 1.0;
    const int iconSize = m_dlg->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, m_dlg.get());
    // The place where the icon has to be, with the rounding in its formula: for an icon of 32, a
    // width of 400 gives (400 - 32 + 1) / 2 = 184 and a width of 401 gives 185. A different
    // rounding in the dialog would shift the icon by a pixel and fail the comparison.
    const QPoint origin((m_dlg->width() - iconSize + 1) / 2, (m_dlg->height() - iconSize + 1) / 2);
    const QImage icon = m_dlg->OnQueryDragIcon().pixmap(QSize(iconSize, iconSize), 1.0).toImage();
    int same = 0;
    int opaque = 0;
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            // Pixels that are partly transparent are mixed with the background when painted, so
            // only fully opaque ones can be compared exactly.
            const QColor want = icon.pixelColor(x, y);
            if (want.alpha() < 255)
                continue;
            ++opaque;
            same += shot.pixelColor((origin + QPoint(x, y)) * ratio) == want;
        }
    }
    // An empty or nearly empty icon would make the final comparison pass without showing anything.
    QVERIFY(opaque > 50);
    QCOMPARE(same, opaque);
}

// A label names the control after it in the template (without its colon) and is
// tied to it as its label; "..." says what it is for; buttons and check boxes are
// named by their own texts.
void SearchDlgTest::controlsAreNamedForAScreenReader()
{
    // The file-type list is missing here because its name is checked in another way at the end of
    // the test.
    const QList<QPair<int, QString>> expected = {
        {IDC_FIND_WHAT, "Find What"}, {IDC_FOLDER, "In Folder"}, {IDC_BROWSE, "Choose Folder"},
        {IDC_FIND, "Find"},           {IDC_MATCH_CASE, "Match Case"},
    };
    for (const auto& [id, name] : expected) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(id));
        QVERIFY(control);
        QCOMPARE(control->text(QAccessible::Name), name);
    }
    // The label keeps its own text, with colon and spaces, while the control's name is the same
    // text without them.
    const QList<QPair<int, QString>> labelled = {
        {IDC_FIND_WHAT, "Find What : "}, {IDC_FILE_TYPES, "File Types :"}, {IDC_FOLDER, "In Folder : "}};
    for (const auto& [id, label] : labelled) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(id));
        const auto labelledBy = control->relations(QAccessible::Label);  // the labels of this control
        QCOMPARE(labelledBy.size(), 1);
        QCOMPARE(labelledBy.first().first->text(QAccessible::Name), label);
    }
    // The file-type list carries its label's name; on Linux Qt tells a combo box's
    // label through the relation above and shows its value as its text.
    QCOMPARE(m_dlg->GetDlgItem(IDC_FILE_TYPES)->accessibleName(), QStringLiteral("File Types"));
}

void SearchDlgTest::rowCountIsToldAfterEverySearch()
{
    // Presses Find and returns the list's accessible description, which has to be up to date as
    // soon as the click returns.
    const auto search = [&] {
        QTest::mouseClick(Item<QPushButton>(IDC_FIND), Qt::LeftButton);
        return QAccessible::queryAccessibleInterface(m_list)->text(QAccessible::Description);
    };
    TypeInputs("needle", m_dir->path());
    const int rows = int(EngineRows("needle", m_dir->path()).size());
    QCOMPARE(search(), QStringLiteral("%1 rows").arg(rows));
    // setText() replaces the old text, where TypeInputs() would add to it. "class Needle" stands
    // on one line, in sub/c.java, which brings out the singular "row".
    Item<QLineEdit>(IDC_FIND_WHAT)->setText(QStringLiteral("class Needle"));
    QCOMPARE(search(), QStringLiteral("1 row"));
    Item<QLineEdit>(IDC_FIND_WHAT)->setText(QStringLiteral("nowhere to be found"));
    QCOMPARE(search(), QStringLiteral("0 rows"));
    Item<QLineEdit>(IDC_FIND_WHAT)->setText(QStringLiteral("needle"));
    // Searching for the first text again shows that the count is told anew each time and does not
    // stay at zero after an empty result.
    QCOMPARE(search(), QStringLiteral("%1 rows").arg(rows));
    Item<QLineEdit>(IDC_FIND_WHAT)->clear();
    QCOMPARE(search(), QStringLiteral("0 rows"));  // nothing to search for: the emptied list
}

void SearchDlgTest::controlsKeepTheirPlacesUnderEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    // One row for each style that Qt offers on this machine, so the number of rows differs between
    // systems.
    for (const QString& style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

// Whatever the style, every control stands on its template rectangle, the closed
// file-type list and the check boxes within their room, and no control covers another.
void SearchDlgTest::controlsKeepTheirPlacesUnderEveryStyle()
{
    QFETCH(QString, style);
    // Kept by name, since QApplication::setStyle() deletes the style object that was in use.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    // A second dialog, built after the style is set, so that its controls are created and placed
    // under that style. The one from init() was made under the old style and is not looked at.
    CSearchDlg dlg(nullptr);
    QVERIFY(dlg.Create());
    dlg.show();
    const DialogTemplate* t = FindDialogTemplate(IDD_SEARCH_DIALOG);
    QList<QWidget*> placed;
    for (const ControlTemplate& c : t->controls) {
        if (c.id != NO_CONTROL_ID)
            placed << dlg.GetDlgItem(c.id);
        // Check boxes may run wider than the template to show their whole text, so they are left
        // out of the exact comparison, but they are still in the overlap check.
        if (c.id == NO_CONTROL_ID || c.kind == ControlKind::CheckBox)
            continue;
        const QRect mapped = dlg.DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
        const QRect geometry = dlg.GetDlgItem(c.id)->geometry();
        QCOMPARE(geometry.topLeft(), mapped.topLeft());
        QCOMPARE(geometry.width(), mapped.width());
        if (c.kind != ControlKind::ComboBox)
            QCOMPARE(geometry.height(), mapped.height());
    }
    // Labels have no id and are added by type, so that a control that runs over its label is found
    // too.
    for (QLabel* label : dlg.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        placed << label;
    // Compares every control with every other one, skipping itself. Rectangles that merely touch
    // do not intersect, so controls may stand edge to edge.
    for (QWidget* a : placed)
        for (QWidget* b : placed)
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + " covers " + b->objectName()));
    // The style belongs to the whole application, so the old one is put back for the tests that
    // follow.
    QApplication::setStyle(before);
}

// Supplies main(), which creates the application object and runs the tests. The include after it
// brings in the meta-object code that Q_OBJECT needs, because the class is declared in a source
// file and not in a header.
QTEST_MAIN(SearchDlgTest)
#include "tst_searchdlg.moc"
