/*
 * Runs the folder picker through its real browser window and checks what it shows, what it returns
 * and how it answers mouse, keys and screen readers. A test sets the picker's public fields,
 * registers steps with WhenBrowserShows and then calls Browse, which returns once those steps have
 * closed the browser. The steps therefore end with a click on OK or Cancel. What they saw is
 * mostly copied to local variables and compared afterwards, together with Browse's result and the
 * fields it filled. Each test works in its own temporary folder, made by init() and removed by
 * cleanup().
 */
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/support_ui/FolderBrowserSteps.h"
#include "tests/support_ui/KeySteps.h"
#include "ui/folders/CFolderPicker.h"
#include "ui/folders/FolderBrowserDialog.h"
#include "ui/folders/FolderTreeModel.h"

using namespace pelkin;
using test::WhenBrowserShows;

namespace {

// Turns Qt text into the bytes that mkdir and the picker's std::string fields take; PathShown goes
// the other way.
std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// Makes one level only: the parent must exist and the folder must not. A failure marks the test as
// failed but returns from this helper alone, so the caller runs on.
void MakeFolder(const std::string& path)
{
    QVERIFY(::mkdir(path.c_str(), 0700) == 0);
}

FolderTreeModel& ModelOf(FolderBrowserDialog& browser)
{
    return *browser.Model();
}

// For comparing with QString paths. Decoding loses bytes that are not valid text, so a test of
// such names must compare the model's or picker's bytes instead.
QString PathShown(FolderBrowserDialog& browser, const QModelIndex& item)
{
    return QFile::decodeName(QByteArray::fromStdString(browser.Model()->PathOf(item)));
}

QPushButton* OkOf(FolderBrowserDialog& browser)
{
    return browser.Buttons()->button(QDialogButtonBox::Ok);
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Browse waits for the browser to close, so steps that do not end with OK end with this.
void Cancel(FolderBrowserDialog& browser)
{
    Click(browser.Buttons()->button(QDialogButtonBox::Cancel));
}

// Selects the folder by clicking on its row, as a user does.
void ClickFolder(FolderBrowserDialog& browser, const QString& path)
{
    const QModelIndex item = ModelOf(browser).IndexOf(Bytes(path));
    QVERIFY(item.isValid());
    browser.Tree()->scrollTo(item);
    const QRect rect = browser.Tree()->visualRect(item);
    // An empty rectangle means that the tree shows no row for the item, for instance under a
    // closed parent; its centre would be a point on something else.
    QVERIFY(!rect.isEmpty());
    // visualRect is in viewport coordinates, so the click must go to the viewport and not to the
    // tree itself.
    QTest::mouseClick(browser.Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(browser.Tree()->currentIndex(), item);
}

// A picker whose hook refuses folders named "locked" and reports every path.
class RecordingPicker : public CFolderPicker {
public:
    bool OnSelChanged(const char* path, std::string& statusText) override
    {
        // Copies the text, so the pointer need not stay valid after the call.
        seen.emplace_back(path);
        statusText = std::string("at ") + path;
        // Looks at the whole path, not just the last name: a folder below one named "locked" would
        // be refused too. The status text is set in either case.
        return std::string(path).find("locked") == std::string::npos;
    }
    // The paths in the order of the calls, the selection made at the start included.
    std::vector<std::string> seen;
};

}  // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_dir.reset(); }

    void tidiesInitialSelection_data();
    void tidiesInitialSelection();
    void browseTidiesAndPreselects();
    void blanksOnlySelectNothing();

    void constructedPickerOpensOverTheWholeFileSystem();
    void emptyTitleShowsOpen();
    void captionReplacesTheBrowsersOwn();
    void statusLineOnlyWhenSwitchedOn();

    void okReturnsTheChosenFolder();
    void okOnAFolderWithANameThatIsNotUtf8();
    void okWithoutSelectionTakesTheRoot();
    void okOnTheWholeFileSystemsTopReturnsFalse();
    void cancelReturnsFalseAndKeepsResults();

    void rootThatIsNoFolderShowsNothing_data();
    void rootThatIsNoFolderShowsNothing();

    void hookEnablesAndDisablesOk();
    void foldersAreListedWhenOpened();

    void rootItselfIsTheTopItemAndCanBeChosen();
    void longAndDeepNamesAreShownWhole();
    void keysScrollSidewaysOnlyAsANameNeeds();
    void treeIsNamedFoldersAndShowsNoHeading();
    void altSpaceLeavesTheButtonsAlone();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The temporary folder's path without a slash at its end; tests append "/name" to it.
    QString m_root;
};

void FolderPickerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
}

void FolderPickerTest::tidiesInitialSelection_data()
{
    // Byte arrays rather than QString, as one row holds bytes that are not UTF-8 and must come
    // back unchanged.
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("tidied");
    // Blanks at the end go first, then one separator: the blank, tab, CR and LF are cut, which
    // leaves "C:\work\", and then the backslash.
    QTest::newRow("blanks then backslash") << QByteArray("C:\\work\\ \t\r\n") << QByteArray("C:\\work");
    QTest::newRow("forward slash") << QByteArray("/home/me/") << QByteArray("/home/me");
    QTest::newRow("two separators lose one") << QByteArray("/home/me//") << QByteArray("/home/me/");
    // Either kind of slash counts as a separator, but only the last one goes, so the "/" before
    // the backslash stays.
    QTest::newRow("mixed separators lose one") << QByteArray("/home/me/\\") << QByteArray("/home/me/");
    QTest::newRow("drive root") << QByteArray("C:\\") << QByteArray("C:");
    QTest::newRow("blanks only") << QByteArray(" \t \v\f ") << QByteArray("");
    // The root consists of nothing but a separator, so it tidies to an empty path, which selects
    // nothing.
    QTest::newRow("the file system's root") << QByteArray("/") << QByteArray("");
    QTest::newRow("nothing to tidy") << QByteArray("/home/me") << QByteArray("/home/me");
    // Blanks are not cut a second time after the separator has gone: a folder's name may end with
    // a blank, and "/a " is not "/a".
    QTest::newRow("blanks before the separator stay") << QByteArray("/a /") << QByteArray("/a ");
    // A0 is a no-break space in Latin-1, but here it is a byte of a name and must not be cut as a
    // blank.
    QTest::newRow("not UTF-8") << QByteArray("/caf\xe9/\xa0") << QByteArray("/caf\xe9/\xa0");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void FolderPickerTest::tidiesInitialSelection()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, tidied);
    std::string path = given.toStdString();
    // Changes the string in place and needs no picker object.
    CFolderPicker::TidyInitialSelection(path);
    QCOMPARE(QByteArray::fromStdString(path), tidied);
}

void FolderPickerTest::browseTidiesAndPreselects()
{
    const std::string deep = Bytes(m_root) + "/one";
    MakeFolder(deep);
    MakeFolder(deep + "/two");
    CFolderPicker picker;
    picker.m_strInitialSel = deep + "/two/  \t";
    QString selected;
    bool expanded = false;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        const QModelIndex current = browser.Tree()->currentIndex();
        selected = PathShown(browser, current);
        // The selected folder's parent must be open, or its row would not be seen in the tree.
        expanded = browser.Tree()->isExpanded(current.parent());
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(nullptr));
    // Browse writes the tidied path back to the field, even though the browser was cancelled: the
    // slash, the two blanks and the tab are gone.
    QCOMPARE(picker.m_strInitialSel, deep + "/two");
    QCOMPARE(selected, m_root + "/one/two");
    QVERIFY(expanded);
}

void FolderPickerTest::blanksOnlySelectNothing()
{
    CFolderPicker picker;
    // Three blanks tidy to an empty string, which must count as no selection rather than as a
    // folder to look for.
    picker.m_strInitialSel = "   ";
    bool nothingSelected = false;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        nothingSelected = !browser.Tree()->currentIndex().isValid();
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(nullptr));
    QCOMPARE(picker.m_strInitialSel, std::string());
    QVERIFY(nothingSelected);
}

void FolderPickerTest::constructedPickerOpensOverTheWholeFileSystem()
{
    QWidget owner;
    owner.show();
    CFolderPicker picker;
    QVERIFY(!picker.m_bStatusText);
    QString caption, instruction, topItem;
    // Each flag starts at the value that fails its check below, so steps that never ran cannot
    // pass for a good result.
    bool overOwner = false, modal = false, hasStatus = true, okEnabled = false;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        caption = browser.windowTitle();
        instruction = browser.Instruction()->text();
        // Asks below the view's own root index, so this is the topmost item that the user sees.
        const QModelIndex first = ModelOf(browser).index(0, 0, browser.Tree()->rootIndex());
        topItem = PathShown(browser, first);
        overOwner = browser.parentWidget() == &owner;
        modal = browser.isModal();
        hasStatus = browser.findChild<QLabel*>(QStringLiteral("status")) != nullptr;
        okEnabled = OkOf(browser)->isEnabled();
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(&owner));
    QCOMPARE(caption, QString::fromLatin1(FolderBrowserDialog::kDefaultCaption));
    QCOMPARE(instruction, QStringLiteral("Select directory"));
    QCOMPARE(topItem, QStringLiteral("/"));
    QVERIFY(overOwner);
    QVERIFY(modal);
    QVERIFY(!hasStatus);
    QVERIFY(okEnabled);
}

void FolderPickerTest::emptyTitleShowsOpen()
{
    CFolderPicker picker;
    // The title is the instruction line above the tree, not the window's caption. A new picker has
    // "Select directory" there; only an emptied title gives "Open".
    picker.m_strTitle.clear();
    QString instruction;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        instruction = browser.Instruction()->text();
        Cancel(browser);
    });
    picker.Browse(nullptr);
    QCOMPARE(instruction, QStringLiteral("Open"));
}

void FolderPickerTest::captionReplacesTheBrowsersOwn()
{
    CFolderPicker picker;
    picker.m_strCaption = "Choose the folder to search";
    QString caption;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        caption = browser.windowTitle();
        Cancel(browser);
    });
    picker.Browse(nullptr);
    QCOMPARE(caption, QStringLiteral("Choose the folder to search"));
}

void FolderPickerTest::statusLineOnlyWhenSwitchedOn()
{
    MakeFolder(Bytes(m_root) + "/sub");
    CFolderPicker picker;
    picker.m_bStatusText = true;
    picker.m_strRoot = Bytes(m_root);
    QLabel* status = nullptr;
    // A text the line never shows, so that the empty text expected below proves the label was
    // found and read.
    QString shown = QStringLiteral("unset");
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        status = browser.findChild<QLabel*>(QStringLiteral("status"));
        ClickFolder(browser, m_root + "/sub");
        if (status)
            shown = status->text();
        Cancel(browser);
    });
    picker.Browse(nullptr);
    // Only compared with null: the browser is closed by now, so the label must not be used through
    // this pointer any more.
    QVERIFY(status);
    // The plain picker's hook puts no text in the line, even after a click on a folder; a subclass
    // such as RecordingPicker does that.
    QCOMPARE(shown, QString());
}

void FolderPickerTest::okReturnsTheChosenFolder()
{
    MakeFolder(Bytes(m_root) + "/alpha");
    MakeFolder(Bytes(m_root) + "/beta");
    CFolderPicker picker;
    picker.m_strInitialSel = Bytes(m_root);
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        // The temporary folder is selected at the start; opening it gives alpha and beta rows to
        // click.
        browser.Tree()->expand(browser.Tree()->currentIndex());
        ClickFolder(browser, m_root + "/beta");
        Click(OkOf(browser));
    });
    QVERIFY(picker.Browse(nullptr));
    QCOMPARE(picker.m_strPath, Bytes(m_root) + "/beta");
    // The image goes with the chosen item: an ordinary folder here, unlike the top of the whole
    // file system in okOnTheWholeFileSystemsTopReturnsFalse().
    QCOMPARE(picker.m_iImage, FolderBrowserDialog::kImageFolder);
}

void FolderPickerTest::okOnAFolderWithANameThatIsNotUtf8()
{
    const std::string raw = Bytes(m_root) + "/caf\xe9";
    MakeFolder(raw);
    CFolderPicker picker;
    picker.m_strRoot = Bytes(m_root);
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        FolderTreeModel& model = ModelOf(browser);
        const QModelIndex root = model.IndexOf(Bytes(m_root));
        browser.Tree()->expand(root);
        // The only folder below the root, so row 0 is certainly the one meant. It is found by
        // place because its shown name no longer tells its bytes.
        QCOMPARE(model.rowCount(root), 1);
        const QModelIndex item = model.index(0, 0, root);
        // The shown name has the replacement character U+FFFD in place of the byte E9; the path
        // returned further down must still hold the byte itself.
        QCOMPARE(item.data().toString(), QStringLiteral("caf\uFFFD"));
        const QRect rect = browser.Tree()->visualRect(item);
        QTest::mouseClick(browser.Tree()->viewport(), Qt::LeftButton, {}, rect.center());
        Click(OkOf(browser));
    });
    // Kept in a variable so that the folder is removed before a failing check can leave the test.
    const bool chosen = picker.Browse(nullptr);
    ::rmdir(raw.c_str());
    QVERIFY(chosen);
    QCOMPARE(QByteArray::fromStdString(picker.m_strPath), QByteArray::fromStdString(raw));
}

void FolderPickerTest::okWithoutSelectionTakesTheRoot()
{
    CFolderPicker picker;
    // The slash at the end must not reach the result: the path returned is the one without it.
    picker.m_strRoot = Bytes(m_root) + "/";
    // Nothing is clicked in the tree, so OK takes what the browser starts with, the given root.
    WhenBrowserShows([&](FolderBrowserDialog& browser) { Click(OkOf(browser)); });
    QVERIFY(picker.Browse(nullptr));
    QCOMPARE(picker.m_strPath, Bytes(m_root));
}

void FolderPickerTest::okOnTheWholeFileSystemsTopReturnsFalse()
{
    CFolderPicker picker;
    // A marker that shows whether Browse writes the path. With no root set, the top item is "/",
    // and OK on it sets the image but leaves the path alone.
    picker.m_strPath = "kept";
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        QVERIFY(OkOf(browser)->isEnabled());
        Click(OkOf(browser));
    });
    QVERIFY(!picker.Browse(nullptr));
    QCOMPARE(picker.m_iImage, FolderBrowserDialog::kImageFileSystem);
    QCOMPARE(picker.m_strPath, std::string("kept"));
}

void FolderPickerTest::cancelReturnsFalseAndKeepsResults()
{
    MakeFolder(Bytes(m_root) + "/sub");
    CFolderPicker picker;
    picker.m_strInitialSel = Bytes(m_root) + "/sub";
    // A value that no test expects from Browse, so that any write to the field on Cancel would
    // show.
    picker.m_iImage = 42;
    WhenBrowserShows([&](FolderBrowserDialog& browser) { Cancel(browser); });
    QVERIFY(!picker.Browse(nullptr));
    QCOMPARE(picker.m_iImage, 42);
    // The selected "/sub" must not leak into the path: only OK hands a selection over.
    QCOMPARE(picker.m_strPath, std::string());
}

void FolderPickerTest::rootThatIsNoFolderShowsNothing_data()
{
    // Each value is appended to the temporary folder's path. The file is made for both rows, but
    // only the second row names it.
    QTest::addColumn<QString>("root");
    QTest::newRow("does not exist") << QStringLiteral("/missing/folder");
    QTest::newRow("a file") << QStringLiteral("/file");
}

void FolderPickerTest::rootThatIsNoFolderShowsNothing()
{
    QFETCH(QString, root);
    QFile file(m_root + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CFolderPicker picker;
    picker.m_strRoot = Bytes(m_root + root);
    bool shown = false;
    QTimer guard;
    // No browser should open, so WhenBrowserShows does not fit here. A timer of 0 ms fires
    // whenever the event loop is idle, also in a modal window's own loop: a browser that did open
    // would be noted and closed, and the test would fail instead of hanging.
    connect(&guard, &QTimer::timeout, [&] {
        if (auto* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    guard.start(0);
    QVERIFY(!picker.Browse(nullptr));
    guard.stop();
    QVERIFY(!shown);
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void FolderPickerTest::hookEnablesAndDisablesOk()
{
    MakeFolder(Bytes(m_root) + "/locked");
    MakeFolder(Bytes(m_root) + "/open");
    RecordingPicker picker;
    picker.m_bStatusText = true;
    picker.m_strRoot = Bytes(m_root);
    // The starting values are the opposite of what is expected, so each one must really be set by
    // the steps.
    bool okAtLocked = true, okAtOpen = false, stillOpen = false;
    QString statusAtLocked, statusAtOpen;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        ClickFolder(browser, m_root + "/locked");
        okAtLocked = OkOf(browser)->isEnabled();
        statusAtLocked = browser.StatusLine()->text();
        Click(OkOf(browser));  // disabled: nothing happens
        // Read after the click on the disabled OK, which must neither close the browser nor choose
        // the folder.
        stillOpen = browser.isVisible();
        // Selecting an accepted folder must enable OK again; a refusal holds only for the folder
        // it was given for.
        ClickFolder(browser, m_root + "/open");
        okAtOpen = OkOf(browser)->isEnabled();
        statusAtOpen = browser.StatusLine()->text();
        Click(OkOf(browser));
    });
    QVERIFY(picker.Browse(nullptr));
    QVERIFY(!okAtLocked);
    QVERIFY(stillOpen);
    QVERIFY(okAtOpen);
    QCOMPARE(statusAtLocked, "at " + m_root + "/locked");
    QCOMPARE(statusAtOpen, "at " + m_root + "/open");
    QCOMPARE(picker.m_strPath, Bytes(m_root) + "/open");
    // The root is selected at the start, then the two clicks.
    const std::vector<std::string> expected = {Bytes(m_root), Bytes(m_root) + "/locked", Bytes(m_root) + "/open"};
    // Exactly three calls: the click on the disabled OK must not add one, and no folder is
    // reported twice.
    QCOMPARE(picker.seen, expected);
}

void FolderPickerTest::foldersAreListedWhenOpened()
{
    MakeFolder(Bytes(m_root) + "/outer");
    MakeFolder(Bytes(m_root) + "/outer/inner");
    CFolderPicker picker;
    picker.m_strRoot = Bytes(m_root);
    bool innerListedBeforeOpening = true;
    int innerAfterOpening = 0;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        FolderTreeModel& model = ModelOf(browser);
        const QModelIndex outer = model.index(0, 0, model.IndexOf(Bytes(m_root)));
        // A model that has nothing more to fetch, or already has rows, has read the folder. Both
        // must be false here: known to be unread, with no rows yet.
        innerListedBeforeOpening = !model.canFetchMore(outer) || model.rowCount(outer) > 0;
        // The root is selected and open at the start, so one step down reaches its only folder.
        QTest::keyClick(browser.Tree(), Qt::Key_Down);
        QCOMPARE(browser.Tree()->currentIndex(), outer);
        // Right opens the current folder, which makes the model list it; the row count then goes
        // from 0 to 1.
        QTest::keyClick(browser.Tree(), Qt::Key_Right);
        innerAfterOpening = model.rowCount(outer);
        Cancel(browser);
    });
    picker.Browse(nullptr);
    QVERIFY(!innerListedBeforeOpening);
    QCOMPARE(innerAfterOpening, 1);
}

// The caller's root is the tree's top item: selected at the start, kept when the
// tree takes the focus, and chosen again after another folder was clicked.
void FolderPickerTest::rootItselfIsTheTopItemAndCanBeChosen()
{
    MakeFolder(Bytes(m_root) + "/alpha");
    MakeFolder(Bytes(m_root) + "/beta");
    // The first round takes the selection made at the start, the second goes to alpha and back by
    // mouse; both must return the root.
    for (bool clickAway : {false, true}) {
        CFolderPicker picker;
        picker.m_strRoot = Bytes(m_root);
        QString topItem;
        WhenBrowserShows([&](FolderBrowserDialog& browser) {
            QTreeView* tree = browser.Tree();
            topItem = PathShown(browser, ModelOf(browser).index(0, 0, tree->rootIndex()));
            // An item view may pick a current item when it takes the focus; the selection must
            // still be the root afterwards.
            tree->setFocus(Qt::TabFocusReason);
            // The focus can arrive later, with an event, so this keeps the event loop running
            // until it does.
            QTRY_VERIFY(tree->hasFocus());
            if (clickAway) {
                ClickFolder(browser, m_root + "/alpha");
                ClickFolder(browser, m_root);
            }
            QCOMPARE(PathShown(browser, tree->currentIndex()), m_root);
            Click(OkOf(browser));
        });
        QVERIFY(picker.Browse(nullptr));
        QCOMPARE(topItem, m_root);
        QCOMPARE(picker.m_strPath, Bytes(m_root));
        QCOMPARE(picker.m_iImage, FolderBrowserDialog::kImageFolder);
    }
}

// Twenty levels down, and a long name: the tree scrolls sideways and shows the
// selected folder's whole name rather than cutting it.
void FolderPickerTest::longAndDeepNamesAreShownWhole()
{
    std::string deep = Bytes(m_root);
    for (int level = 1; level <= 20; ++level) {
        deep += "/level-" + std::to_string(level);
        MakeFolder(deep);
    }
    // Long enough to be wider than the view, yet below the usual limit of 255 bytes for one name.
    const std::string longName(150, 'n');
    deep += "/" + longName;
    MakeFolder(deep);
    CFolderPicker picker;
    picker.m_strInitialSel = deep;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        QTreeView* tree = browser.Tree();
        const QModelIndex item = tree->currentIndex();
        QCOMPARE(browser.Model()->PathOf(item), deep);
        const QRect row = tree->visualRect(item);
        const int textWidth = tree->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
        // The row must be wider than the bare text, as the indentation is already left out of it
        // but the icon is not.
        QVERIFY2(row.width() > textWidth, "the whole name fits its row");
        QVERIFY2(row.left() >= 0 && row.left() < tree->viewport()->width(), "the row starts in view");
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
        // Already scrolled without any key or click: opening with a selection this deep must bring
        // its row into view.
        QVERIFY(tree->horizontalScrollBar()->value() > 0);
        // Up in the tree, the first level is in view again.
        const QModelIndex first = browser.Model()->IndexOf(Bytes(m_root) + "/level-1");
        tree->setCurrentIndex(first);
        // A negative left edge would mean that the start of the name is still scrolled out of
        // view.
        QVERIFY(tree->visualRect(first).left() >= 0);
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(nullptr));
}

// Up, Down, Left and Right between folders whose names show leave the tree where
// it is sideways; a name that does not show scrolls it only as far as that name needs.
void FolderPickerTest::keysScrollSidewaysOnlyAsANameNeeds()
{
    const std::string root = Bytes(m_root);
    for (const char* folder : {"/a", "/a/b", "/a/b/c"})
        MakeFolder(root + folder);
    const std::string longName(150, 'n');  // makes the tree wider than its view
    MakeFolder(root + "/" + longName);
    CFolderPicker picker;
    picker.m_strRoot = root;
    // Selecting c opens a and b, so the rows from top to bottom are the root, a, b, c and the long
    // name.
    picker.m_strInitialSel = root + "/a/b/c";
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        QTreeView* tree = browser.Tree();
        QScrollBar* sideways = tree->horizontalScrollBar();
        // Without room to scroll, the checks for 0 below would hold whatever the keys did.
        QVERIFY(sideways->maximum() > 0);
        QCOMPARE(sideways->value(), 0);
        QVERIFY(test::FocusOn(*tree));
        // Uses the size hint, the width the item itself needs, because the cell can be as wide as
        // the whole column and would then never fit.
        const auto nameShows = [&] {
            const QRect cell = tree->visualRect(tree->currentIndex());
            return cell.left() >= 0 &&
                   cell.left() + tree->sizeHintForIndex(tree->currentIndex()).width() <= tree->viewport()->width();
        };
        // Up to b and a, back down, b closed and opened again, down to c: every name shows.
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down}) {
            // From c the keys go to b, a, b, then close b, open it and end on c. The offset is
            // checked after each one, so a jump that a later key undoes is caught too.
            QTest::keyClick(tree, key);
            QCOMPARE(sideways->value(), 0);
            QVERIFY(nameShows());
        }
        QCOMPARE(browser.Model()->PathOf(tree->currentIndex()), root + "/a/b/c");
        // The long name, wider than the view, shows from its start...
        QTest::keyClick(tree, Qt::Key_End);
        QCOMPARE(browser.Model()->PathOf(tree->currentIndex()), root + "/" + longName);
        // Kept for comparison: the next key must leave this offset as it is, and Home must make it
        // smaller.
        const int atLongName = sideways->value();
        QVERIFY(atLongName > 0);
        // The name cannot fit, so its start lies exactly at the view's left edge and only its end
        // is cut.
        QCOMPARE(tree->visualRect(tree->currentIndex()).left(), 0);
        // ...and back up at c, whose name shows from there, the tree stays put.
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(browser.Model()->PathOf(tree->currentIndex()), root + "/a/b/c");
        // c lies two levels deeper than the long name and so starts further right; it is in view
        // at this offset and needs no scrolling.
        QCOMPARE(sideways->value(), atLongName);
        QVERIFY(nameShows());
        // The top item's name starts further left: the tree scrolls back just that far.
        QTest::keyClick(tree, Qt::Key_Home);
        QCOMPARE(tree->visualRect(tree->currentIndex()).left(), 0);
        // The top item is indented one level less than the long name, so a smaller offset is
        // enough; it need not be 0.
        QVERIFY(sideways->value() < atLongName);
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(nullptr));
}

// A screen reader finds the tree named "Folders": its shown folders as tree items,
// top to bottom, whether each can open and is open, and nothing of the hidden header.
void FolderPickerTest::treeIsNamedFoldersAndShowsNoHeading()
{
    const std::string root = Bytes(m_root);
    for (const char* folder : {"/a", "/a/b", "/c"})
        MakeFolder(root + folder);
    CFolderPicker picker;
    picker.m_strRoot = root;
    WhenBrowserShows([&](FolderBrowserDialog& browser) {
        QTreeView* tree = browser.Tree();
        QAccessibleInterface* folders = QAccessible::queryAccessibleInterface(tree);
        QCOMPARE(folders->role(), QAccessible::Tree);
        QCOMPARE(folders->text(QAccessible::Name), QStringLiteral("Folders"));
        // Collects the names of the children and checks each on the way: its role, and that its
        // place and its table row agree with its number. Any mismatch gives one marker text that
        // equals none of the expected lists. The null test comes first, as the later ones use the
        // item.
        const auto shown = [&] {
            QStringList names;
            for (int i = 0; i < folders->childCount(); ++i) {
                QAccessibleInterface* item = folders->child(i);
                if (item == nullptr || item->role() != QAccessible::TreeItem || folders->indexOfChild(item) != i ||
                    item->tableCellInterface()->rowIndex() != i)
                    return QStringList{"unexpected child"};
                names << item->text(QAccessible::Name);
            }
            return names;
        };
        // The root shows only its last name, not its whole path.
        const QString top = QFileInfo(m_root).fileName();
        QCOMPARE(shown(), (QStringList{top, "a", "c"}));
        QAccessibleInterface* a = folders->child(1);
        // Folder a holds b, so it must be reported as one that can open, before anybody has opened
        // it.
        QVERIFY(a->state().expandable && !a->state().expanded);
        QCOMPARE(folders->focusChild(), folders->child(0));  // the root, selected at the start

        QVERIFY(test::FocusOn(*tree));
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Right);  // opens a
        QCOMPARE(shown(), (QStringList{top, "a", "b", "c"}));
        // Asked for again by place rather than through the interface fetched before the folder was
        // opened.
        QVERIFY(folders->child(1)->state().expanded);
        QTest::keyClick(tree, Qt::Key_Down);
        // Child 2 is b now: opening a has put it between a and c, and the numbers follow the rows
        // shown.
        QCOMPARE(folders->focusChild(), folders->child(2));
        QVERIFY(folders->child(2)->state().focused);
        QTest::keyClick(tree, Qt::Key_Left);  // up to a
        QTest::keyClick(tree, Qt::Key_Left);  // closes it
        QCOMPARE(shown(), (QStringList{top, "a", "c"}));
        // Closing a folder leaves the focus on it, so the screen reader does not lose its place.
        QCOMPARE(folders->focusChild()->text(QAccessible::Name), QStringLiteral("a"));
        Cancel(browser);
    });
    QVERIFY(!picker.Browse(nullptr));
}

// Where the window manager leaves Alt+Space to the browser, a focused OK or Cancel
// must not take it for Space.
void FolderPickerTest::altSpaceLeavesTheButtonsAlone()
{
    MakeFolder(Bytes(m_root) + "/sub");
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        CFolderPicker picker;
        // With a folder selected, a press of OK by mistake would return a path, which the empty
        // path below rules out.
        picker.m_strInitialSel = Bytes(m_root) + "/sub";
        bool stayedOpen = false;
        WhenBrowserShows([&](FolderBrowserDialog& browser) {
            test::PressAltSpaceOn(*browser.Buttons()->button(which));
            // Read before Cancel closes the browser: either button, had it been pressed, would
            // have closed it already.
            stayedOpen = browser.isVisible();
            Cancel(browser);
        });
        QVERIFY(!picker.Browse(nullptr));
        QVERIFY(stayedOpen);
        QVERIFY(picker.m_strPath.empty());
    }
}

// Widgets need the QApplication that this main() creates. The .moc below holds the generated code
// for the Q_OBJECT class of this .cpp.
QTEST_MAIN(FolderPickerTest)
#include "FolderPickerTest.moc"
