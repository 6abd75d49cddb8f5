/*
 * Drives the result list widget through its own calls and through synthetic mouse, key and
 * context-menu events, then checks what it stores, shows, measures, copies and signals. Rows go in
 * as one string with separators between the fields; Row joins such strings, MakeList fills a list
 * with them, and Cells and Headings read the parts back. The list stores a row at once but
 * announces it to the view's model later, so tests flush, directly or through CellCentre and
 * ShowFocused, before they use model data or geometry. Expected widths come from TextWidth, which
 * asks the font itself. A slot ending in _data fills the table from which QTest runs the slot of
 * the same name, once per table row.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/resources/ResourceIds.h"
#include "ui/resources/Resources.h"
#include "ui/results/CResultList.h"
#include "ui/results/CellText.h"
#include "ui/results/FocusMarker.h"
#include "ui/results/ResultCellDelegate.h"
#include "ui/results/RowStore.h"

using namespace pelkin;
using Strings = std::vector<std::string>;
// Lets a test table hold values of these types, as addColumn and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Strings)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Numbers that MenuList::LoadMenu answers. The tests for menus that cannot be loaded use 55 and 1,
// so keep those two out of this set.
constexpr unsigned ITEM_MENU = 7;
constexpr unsigned BACKGROUND_MENU = 8;
constexpr unsigned EMPTY_MENU = 9;

// The entry with number 0 and no text stands for a separator: contextMenuWithRealIdentifier reads
// this menu back as "&Open", "-", "&Copy path".
constexpr MenuItemTemplate ITEM_ITEMS[] = {{101, "&Open"}, {0, nullptr}, {102, "&Copy path"}};
constexpr PopupTemplate ITEM_POPUPS[] = {{"Row", ITEM_ITEMS}};
constexpr MenuTemplate ITEM_MENU_TEMPLATE{ITEM_MENU, ITEM_POPUPS};
constexpr MenuItemTemplate BACKGROUND_ITEMS[] = {{201, "&Clear"}};
constexpr PopupTemplate BACKGROUND_POPUPS[] = {{"List", BACKGROUND_ITEMS}};
constexpr MenuTemplate BACKGROUND_MENU_TEMPLATE{BACKGROUND_MENU, BACKGROUND_POPUPS};
// Loads successfully but holds no pop-up, which is a different case from a menu number that
// LoadMenu does not know.
constexpr MenuTemplate EMPTY_MENU_TEMPLATE{EMPTY_MENU, {}};

// A list with menu resources of its own, recording which hook each request reached.
class MenuList : public CResultList {
public:
    // The tests pass -1 for a menu that does not exist.
    MenuList(int itemMenu, int backgroundMenu) : CResultList(itemMenu, backgroundMenu) {}

    // Hook names in the order they were reached. Comparing the whole list with a single name also
    // proves that no second hook ran for the same request.
    QStringList hooks;
    // The coordinates as the hook got them, not converted, so a test can see the (-1, -1) of a
    // request from the keyboard.
    QPoint lastPoint;

protected:
    // Like the two hooks below, this notes the call first and then runs the base class, so the
    // behaviour under test stays that of CResultList.
    void OnHeaderContextMenu(int x, int y) override
    {
        Record("header", x, y);
        CResultList::OnHeaderContextMenu(x, y);
    }
    void OnItemContextMenu(int x, int y) override
    {
        Record("item", x, y);
        CResultList::OnItemContextMenu(x, y);
    }
    void OnBackgroundContextMenu(int x, int y) override
    {
        Record("background", x, y);
        CResultList::OnBackgroundContextMenu(x, y);
    }
    // Replaces the menu lookup with the three templates above, which frees the tests from the
    // program's own resources. An unknown number gives nullptr, the "no such menu" case.
    const MenuTemplate* LoadMenu(unsigned menuId) const override
    {
        switch (menuId) {
        case ITEM_MENU: return &ITEM_MENU_TEMPLATE;
        case BACKGROUND_MENU: return &BACKGROUND_MENU_TEMPLATE;
        case EMPTY_MENU: return &EMPTY_MENU_TEMPLATE;
        default: return nullptr;
        }
    }

private:
    void Record(const char* hook, int x, int y)
    {
        hooks << hook;
        lastPoint = QPoint(x, y);
    }
};

// Answers the colour question as the main dialog does.
class ColouringOwner : public ResultListOwner {
public:
    // Answers by changing the cell in place. The copy is stored after the change, so `asked` holds
    // the colours given, not the defaults that came in.
    void OnCustomdrawResults(ResultCellDraw& cell) override
    {
        cell.clrTextBk = Qt::black;
        cell.clrText = cell.column == 0 ? QColor(128, 128, 255) : Qt::red;
        asked.push_back(cell);
    }
    // Grows with every question, so repeated painting adds the same cell again. Tests look for a
    // cell in it and do not count.
    std::vector<ResultCellDraw> asked;
};

// Joins the fields with separators between them, none at the end: three fields give two
// separators. The result is what AddRow splits again.
std::string Row(std::initializer_list<std::string> fields)
{
    std::string text;
    for (const std::string& field : fields) {
        // The address is compared because the text alone cannot tell the first field from a later
        // one after an empty start: {"", "b"} must give a separator and then "b", or the row would
        // lose its first field.
        if (!text.empty() || &field != fields.begin())
            text.push_back(FIELD_SEPARATOR);
        text += field;
    }
    return text;
}

// Reads the headings from the list's own calls, not from the model, so setColumns can compare the
// two sources.
Strings Headings(const CResultList& list)
{
    Strings headings;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        headings.push_back(list.GetColumnHeading(c));
    return headings;
}

// `columns` may exceed the list's column count: the tests ask for four of a three-column list to
// see that the one beyond reads as empty. This reads the stored rows, so no flush is needed first.
Strings Cells(const CResultList& list, int row, int columns)
{
    Strings cells;
    for (int c = 0; c < columns; ++c)
        cells.push_back(list.GetItemText(row, c));
    return cells;
}

// Runs `action` on the next pop-up menu that opens while it lives.
class PopupWatcher {
public:
    // Looks for an open pop-up every 10 ms from a timer, so it also works while a menu runs an
    // event loop of its own. Create the watcher before sending the event that opens the menu.
    explicit PopupWatcher(std::function<void(QMenu*)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            // With no pop-up open, or one that is not a menu, the cast gives null and the timer
            // simply tries again.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // Stopped before the action runs, because the action may process events itself and
                // a second tick would then run it again on the same menu. It also limits a watcher
                // to one menu.
                m_timer.stop();
                action(menu);
            }
        });
        m_timer.start(10);
    }

private:
    // Destroying the timer drops the connection, so the lambda and its captured `this` cannot be
    // called after the watcher is gone.
    QTimer m_timer;
};

// sendEvent returns once the event has been handled, so the hooks can be checked right after this
// call. `local` is in the coordinates of `widget`: for a point in the rows pass the viewport, not
// the list.
void ContextMenuAt(QWidget* widget, QPoint local)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
}

// grab() renders the widget afresh, so the result does not depend on a paint event having arrived.
// The point is looked up in the image's pixels, which match widget coordinates at a device pixel
// ratio of 1.
QColor PixelAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// The rows selected, in order.
QList<int> SelectedRows(const CResultList& list)
{
    QList<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no row order, and the result is compared with ordered lists
    // such as those of Span.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Both ends are included: Span(5, 7) is 5, 6, 7. With `first` above `last` the result is empty.
QList<int> Span(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

int TextWidth(const CResultList& list, std::string_view bytes)
{
    return int(std::ceil(QFontMetricsF(list.font()).horizontalAdvance(CellText::Display(bytes))));
}

}  // namespace

// The helpers stand in an ordinary private section, so QTest does not take them for tests; the
// functions under "private slots" are what it runs.
class ResultListTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CResultList> MakeList(int rows = 0)
    {
        auto list = std::make_unique<CResultList>();
        list->resize(600, 300);
        list->SetColumns(IDS_RESULT_COLUMNS);
        for (int r = 0; r < rows; ++r)
            list->AddRow(Row({"/src/file" + std::to_string(r) + ".cpp", std::to_string(r + 1), "line " + std::to_string(r) + "\n"}).c_str());
        return list;
    }

    // Needed before real key input: a widget has the focus only while its window is active, so the
    // steps must run in this order. A failed check in here marks the test as failed but leaves
    // only this helper; the calling test goes on.
    void ShowFocused(CResultList& list)
    {
        list.show();
        list.activateWindow();
        list.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTRY_VERIFY(list.hasFocus());
        // Puts waiting rows into the model, so that the keys and clicks that follow find them.
        list.FlushPendingRows();
    }

    // Returns a point in viewport coordinates, so events for it go to list.viewport(). The flush
    // comes first because the model has no valid index for a row it has not been told about.
    QPoint CellCentre(CResultList& list, int row, int column)
    {
        list.FlushPendingRows();
        return list.visualRect(list.model()->index(row, column)).center();
    }

private slots:
    // The rule under test: n separators give n + 1 fields, empty ones included. So the empty text
    // has one empty field, and two separators alone have three.
    void splitFields_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Strings>("fields");
        QTest::newRow("three") << QByteArray("a\1b\1c") << Strings{"a", "b", "c"};
        QTest::newRow("no separator") << QByteArray("abc") << Strings{"abc"};
        QTest::newRow("empty") << QByteArray("") << Strings{""};
        QTest::newRow("leading") << QByteArray("\1a") << Strings{"", "a"};
        QTest::newRow("trailing") << QByteArray("a\1") << Strings{"a", ""};
        QTest::newRow("doubled") << QByteArray("a\1\1b") << Strings{"a", "", "b"};
        QTest::newRow("only separators") << QByteArray("\1\1") << Strings{"", "", ""};
    }
    // Checks the two ways of reading fields against the same table, the split into a list and the
    // lookup of one field by number.
    void splitFields()
    {
        QFETCH(QByteArray, text);
        QFETCH(Strings, fields);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        Strings got;
        for (std::string_view field : RowStore::SplitFields(view))
            got.emplace_back(field);
        QCOMPARE(got, fields);
        // Runs two past the last field to pin down that a missing field reads as empty: for
        // "a\1b\1c" the numbers 3 and 4 must give "".
        for (std::size_t i = 0; i < fields.size() + 2; ++i)
            QCOMPARE(std::string(RowStore::FieldAt(view, i)), i < fields.size() ? fields[i] : std::string());
    }

    // Headings are split by the same rule as rows, so the empty text still makes one column, with
    // an empty heading.
    void setColumns_data()
    {
        QTest::addColumn<QByteArray>("headings");
        QTest::addColumn<Strings>("expected");
        QTest::newRow("result columns") << QByteArray("File Name\1Line Number\1Line")
                                        << Strings{"File Name", "Line Number", "Line"};
        QTest::newRow("doubled separator") << QByteArray("A\1\1B") << Strings{"A", "", "B"};
        QTest::newRow("trailing separator") << QByteArray("A\1B\1") << Strings{"A", "B", ""};
        QTest::newRow("leading separator") << QByteArray("\1A") << Strings{"", "A"};
        QTest::newRow("empty") << QByteArray("") << Strings{""};
        QTest::newRow("one") << QByteArray("Only") << Strings{"Only"};
    }
    void setColumns()
    {
        QFETCH(QByteArray, headings);
        QFETCH(Strings, expected);
        CResultList list;
        // Five columns first, more than any table row sets up, so a column left over from the
        // earlier call would show in the comparison.
        list.SetColumns("X\1Y\1Z\1W\1V");  // replaced below, all of them
        list.SetColumns(std::string_view(headings.constData(), std::size_t(headings.size())));
        QCOMPARE(Headings(list), expected);
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            // Setting columns gives them no width; AutoSizeColumns does that later.
            QCOMPARE(list.GetColumnWidth(c), 0);
            const auto align = list.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
            // Tested as a bit, because the value may carry a vertical alignment flag as well.
            QVERIFY(align & Qt::AlignLeft);
            QCOMPARE(list.model()->headerData(c, Qt::Horizontal).toString(), QString::fromStdString(expected[std::size_t(c)]));
        }
    }

    void setColumnsByStringId()
    {
        CResultList list;
        list.SetColumns(IDS_RESULT_COLUMNS);
        // The extra parentheses are for the macro: the preprocessor would otherwise take the
        // commas inside the braces as further arguments of QCOMPARE.
        QCOMPARE(Headings(list), (Strings{"File Name", "Line Number", "Line"}));
        list.SetColumns(9999u);  // no such string: one column with an empty heading
        QCOMPARE(Headings(list), Strings{""});
    }

    // Each row goes into a list of three columns, so a text with too few fields fills up with
    // empty cells and one with too many shows its first three.
    void addRow_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Strings>("cells");  // the three columns, then the one beyond
        // The separator is written with three octal digits here because a digit follows. An octal
        // escape takes up to three digits, so "\0017" is the separator and then "7", while "\17"
        // would be one single byte.
        QTest::newRow("three fields") << QByteArray("/a/b.cpp\0017\001int x;\n") << Strings{"/a/b.cpp", "7", "int x;\n", ""};
        QTest::newRow("no separator") << QByteArray("Could not open file /x") << Strings{"Could not open file /x", "", "", ""};
        QTest::newRow("empty fields") << QByteArray("\1\1") << Strings{"", "", "", ""};
        QTest::newRow("empty middle") << QByteArray("a\1\1c") << Strings{"a", "", "c", ""};
        QTest::newRow("leading separator") << QByteArray("\1b\1c") << Strings{"", "b", "c", ""};
        QTest::newRow("trailing separator") << QByteArray("a\1b\1") << Strings{"a", "b", "", ""};
        // The text has five fields, yet column 3 reads as empty: the column count limits what
        // GetItemText gives, not the number of fields in the row.
        QTest::newRow("more fields than columns") << QByteArray("a\1b\1c\1d\1e") << Strings{"a", "b", "c", ""};
    }
    // The list starts with two rows, so the new one must come back as index 2 and bring the count
    // to 3.
    void addRow()
    {
        QFETCH(QByteArray, text);
        QFETCH(Strings, cells);
        auto list = MakeList(2);
        QCOMPARE(list->AddRow(text.constData()), 2);
        QCOMPARE(list->GetItemCount(), 3);
        QCOMPARE(Cells(*list, 2, 4), cells);
        QCOMPARE(list->GetItemText(1, 0), std::string("/src/file1.cpp"));  // rows before are untouched
    }

    // An empty text or a null pointer adds no row and is answered with -1, even when a position is
    // given.
    void addRowEmptyTextAddsNothing()
    {
        auto list = MakeList(1);
        QCOMPARE(list->AddRow(""), -1);
        QCOMPARE(list->AddRow(nullptr), -1);
        QCOMPARE(list->AddRow("", -1, 0), -1);
        // The same rule through the RowSink interface, with a view that has no data pointer at
        // all. This form is judged by the row count alone.
        static_cast<RowSink&>(*list).AddRow(std::string_view());
        QCOMPARE(list->GetItemCount(), 1);
    }

    // The list has three rows. A position of -1 appends, and one beyond the end is pulled back to
    // the end: 10 becomes 3.
    void addRowReturnsIndexAndInsertsAt_data()
    {
        QTest::addColumn<int>("rowIndex");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("append") << -1 << 3;
        QTest::newRow("top") << 0 << 0;
        QTest::newRow("middle") << 2 << 2;
        QTest::newRow("at the end") << 3 << 3;
        QTest::newRow("beyond the end") << 10 << 3;
    }
    // Checks the returned index, the stored order and the model in turn, since the view hears of
    // the row separately from the storage.
    void addRowReturnsIndexAndInsertsAt()
    {
        QFETCH(int, rowIndex);
        QFETCH(int, expectedIndex);
        auto list = MakeList(3);
        // Shown before the insertion, so the row arrives while a visible view is attached.
        list->show();
        QCOMPARE(list->AddRow("new\1x", -1, rowIndex), expectedIndex);
        QCOMPARE(list->GetItemCount(), 4);
        QCOMPARE(list->GetItemText(expectedIndex, 0), std::string("new"));
        QStringList order;
        for (int r = 0; r < 4; ++r)
            order << QString::fromStdString(list->GetItemText(r, 0));
        // The expected order is the three old rows with the new one put in: for index 2 it is
        // file0, file1, new, file2.
        QStringList expected{"/src/file0.cpp", "/src/file1.cpp", "/src/file2.cpp"};
        expected.insert(expectedIndex, "new");
        QCOMPARE(order, expected);
        // The model's row count may lag behind GetItemCount until this call.
        list->FlushPendingRows();
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->model()->index(expectedIndex, 1).data().toString(), QString("x"));
    }

    // No flush here, on purpose: the stored rows must be readable at once, and the model must
    // catch up by itself while QTRY_COMPARE runs the event loop.
    void rowSinkAppendsAndViewCatchesUp()
    {
        auto list = MakeList();
        RowSink& sink = *list;
        sink.AddRow("a\0011\001one\n");
        sink.AddRow("b\0012\001two\n");
        QCOMPARE(list->GetItemCount(), 2);
        QCOMPARE(list->GetItemText(1, 2), std::string("two\n"));
        QTRY_COMPARE(list->model()->rowCount(), 2);  // announced on the next turn of the event loop
    }

    // `path` is the first field, whose length is handed over with the row, and `rest` is what
    // follows it. A separator inside the path must stay part of the path, and it is shown as the
    // picture U+2401.
    void fileRowKeepsItsPathWhole_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<Strings>("cells");
        QTest::addColumn<QString>("shownPath");
        QTest::newRow("plain path") << QByteArray("/src/a.cpp") << QByteArray("\0017\001int x;\n")
                                    << Strings{"/src/a.cpp", "7", "int x;\n", ""} << QString("/src/a.cpp");
        QTest::newRow("separator in path") << QByteArray("/src/a\001b.cpp") << QByteArray("\0017\001int x;\n")
                                           << Strings{"/src/a\001b.cpp", "7", "int x;\n", ""}
                                           << QString("/src/a\u2401b.cpp");
        QTest::newRow("number's field in path")
            << QByteArray("/src/a\00112\001b") << QByteArray("\0013\001line\n")
            << Strings{"/src/a\00112\001b", "3", "line\n", ""} << QString("/src/a\u240112\u2401b");
        // Only the first field is protected by its length. The separator in the line still splits
        // it, so the third cell is "x" and "y\n" falls into a fourth field that has no column.
        QTest::newRow("separator in path and line")
            << QByteArray("/a\001") << QByteArray("\0019\001x\001y\n") << Strings{"/a\001", "9", "x", ""}
            << QString("/a\u2401");
        // The length covers the whole text here, so the message stays in one cell, separators
        // included, and the other cells are empty.
        QTest::newRow("open failure") << QByteArray("Could not open file /q\001r\0012") << QByteArray()
                                      << Strings{"Could not open file /q\001r\0012", "", "", ""}
                                      << QString("Could not open file /q\u2401r\u24012");
    }
    // Adds the row through AddFileRow after one plain row, then checks storage, display and column
    // widths, and finally adds the same bytes without a length for contrast.
    void fileRowKeepsItsPathWhole()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, rest);
        QFETCH(Strings, cells);
        QFETCH(QString, shownPath);
        auto list = MakeList(1);
        const std::string text = (path + rest).toStdString();
        // The length passed is that of the path alone; the byte at that position is the separator,
        // or the end of the text.
        static_cast<RowSink&>(*list).AddFileRow(text, std::size_t(path.size()));
        QCOMPARE(list->GetItemCount(), 2);
        QCOMPARE(Cells(*list, 1, 4), cells);
        QCOMPARE(list->GetItemText(0, 0), std::string("/src/file0.cpp"));
        list->FlushPendingRows();
        QCOMPARE(list->model()->index(1, 0).data().toString(), shownPath);
        // Sized by the cells as they are meant, the path's control pictures included.
        QCOMPARE(list->sizeHintForColumn(0), std::max(TextWidth(*list, "/src/file0.cpp"), TextWidth(*list, cells[0])) +
                                                 2 * ResultCellDelegate::TEXT_MARGIN);
        // The plain row's text is written without its line feed, because a final line feed is not
        // displayed and takes no width.
        QCOMPARE(list->sizeHintForColumn(2), std::max(TextWidth(*list, "line 0"), TextWidth(*list, cells[2])) +
                                                 2 * ResultCellDelegate::TEXT_MARGIN);
        // Given alone, the same text is still split at every separator.
        list->AddRow(text.c_str());
        // Without the length, "/src/a\001b.cpp" gives "/src/a" as its first field.
        QCOMPARE(list->GetItemText(2, 0), std::string(RowStore::FieldAt(text, 0)));
    }

    // `field` is what goes in and must be read back unchanged; `shown` is what the model offers
    // for display.
    void bytesReadBackExactly_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line feed") << QByteArray("int x;\n") << QString("int x;");
        // One line feed at the end is dropped; the one before it is content and appears as its
        // picture.
        QTest::newRow("two line feeds") << QByteArray("a\n\n") << QString("a\u240A");
        // A tab becomes four spaces wherever it stands. After "    if (x)", ten characters, a tab
        // stop at multiples of four would have given two.
        QTest::newRow("tabs") << QByteArray("\tif (x)\t{") << QString("    if (x)    {");
        QTest::newRow("carriage return") << QByteArray("dos\r\n") << QString("dos\u240D");
        QTest::newRow("invalid byte") << QByteArray("caf\xe9!") << QString("caf\uFFFD!");
        QTest::newRow("valid UTF-8") << QByteArray("caf\xc3\xa9") << QString("caf\u00e9");
        // The two bytes of the unfinished sequence are replaced one by one, hence two replacement
        // characters.
        QTest::newRow("cut sequence") << QByteArray("ab\xe2\x82") << QString("ab\uFFFD\uFFFD");
        // These are valid UTF-8 but act as line breaks, so each character becomes one U+FFFD. The
        // literals are split because "b" and "c" are hex digits and would be read as part of the
        // escape before them.
        QTest::newRow("NEL and line separator") << QByteArray("a\xc2\x85" "b\xe2\x80\xa8" "c") << QString("a\uFFFDb\uFFFDc");
        QTest::newRow("escape and DEL") << QByteArray("\x1b[0m\x7f") << QString("\u241B[0m\u2421");
    }
    // Puts the same bytes in the first and last columns: neither may lose its trailing line feed
    // in storage, although the display drops it.
    void bytesReadBackExactly()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, shown);
        auto list = MakeList();
        const std::string bytes(field.constData(), std::size_t(field.size()));
        list->AddRow(Row({bytes, "1", bytes}).c_str());
        QCOMPARE(list->GetItemText(0, 0), bytes);
        QCOMPARE(list->GetItemText(0, 2), bytes);
        list->FlushPendingRows();
        const QString display = list->model()->index(0, 2).data().toString();
        QCOMPARE(display, shown);
        // A general check besides the exact text: nothing below the space and no Unicode line or
        // paragraph separator may reach the painted cell.
        for (QChar c : display)
            QVERIFY2(c >= QChar(0x20) && c != QChar(0x2028) && c != QChar(0x2029), "a control character is shown");
    }

    // With no cells to measure, the headings decide. The last column is then stretched to the
    // right edge of the viewport, so its width is only bounded from below and there is nothing to
    // scroll sideways.
    void autoSizeEmptyListFitsHeadings()
    {
        auto list = MakeList();
        list->show();
        list->AutoSizeColumns(-1);
        QHeaderView* header = list->horizontalHeader();
        QCOMPARE(list->GetColumnWidth(0), header->sectionSizeHint(0));
        QCOMPARE(list->GetColumnWidth(1), header->sectionSizeHint(1));
        QVERIFY(list->GetColumnWidth(2) >= header->sectionSizeHint(2));
        QCOMPARE(header->sectionPosition(2) + list->GetColumnWidth(2), list->viewport()->width());
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // Texts in which the byte count is a poor guide to the width: tabs count as four spaces,
    // several bytes can form one character, and an invalid byte is drawn as a replacement
    // character.
    void autoSizeWideCellsWin_data()
    {
        QTest::addColumn<QByteArray>("wide");
        QTest::newRow("ascii") << QByteArray("/a/very/long/path/to/some/deeply/nested/source/file_name.cpp");
        QTest::newRow("with tabs") << QByteArray("\t\t\tdeeply indented code line with tabs\t;");
        QTest::newRow("non-ASCII") << QByteArray("/home/j\xc3\xbcrgen/\xe6\x96\x87\xe6\xa1\xa3/\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac/report.txt");
        QTest::newRow("invalid bytes") << QByteArray("/data/\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5/x.bin");
    }
    void autoSizeWideCellsWin()
    {
        QFETCH(QByteArray, wide);
        const std::string bytes(wide.constData(), std::size_t(wide.size()));
        auto list = MakeList(5);
        // Made narrow so that the wide cells overrun the viewport. The last column then keeps the
        // width of its text instead of being stretched to the edge, which makes the exact
        // comparison possible.
        list->resize(300, 200);
        list->show();
        list->AddRow(Row({bytes, "123456789012", bytes + "\n"}).c_str());
        // A short row after the wide one, so that the widest cell is not simply the last one
        // added.
        list->AddRow(Row({"x", "1", "y"}).c_str());
        list->AutoSizeColumns(-1);
        const int expected = TextWidth(*list, bytes) + 2 * ResultCellDelegate::TEXT_MARGIN;
        QCOMPARE(list->GetColumnWidth(0), expected);
        // The larger of cell and heading wins, since here it depends on the font which of the two
        // that is.
        QCOMPARE(list->GetColumnWidth(1), std::max(TextWidth(*list, "123456789012") + 2 * ResultCellDelegate::TEXT_MARGIN,
                                                   list->horizontalHeader()->sectionSizeHint(1)));
        QCOMPARE(list->GetColumnWidth(2), expected);
    }

    // A column given by number is sized without touching the others, which stay at the 0 they got
    // from SetColumns.
    void autoSizeOneColumnAlone()
    {
        auto list = MakeList(3);
        list->show();
        list->AddRow(Row({"a rather long path name here", "1", "a long line of text, longer than its heading"}).c_str());
        list->AutoSizeColumns(1);
        QCOMPARE(list->GetColumnWidth(0), 0);
        QVERIFY(list->GetColumnWidth(1) > 0);
        QCOMPARE(list->GetColumnWidth(2), 0);
        list->AutoSizeColumns(0);
        // Exactly the text plus margins: sizing a single column other than the last involves no
        // stretching.
        QCOMPARE(list->GetColumnWidth(0), TextWidth(*list, "a rather long path name here") + 2 * ResultCellDelegate::TEXT_MARGIN);
        QCOMPARE(list->GetColumnWidth(2), 0);
        list->AutoSizeColumns(3);  // no such column: nothing changes
        QCOMPARE(list->GetColumnWidth(2), 0);
    }

    // Sizes the column again after an append, an insertion at the top and a removal, so a widest
    // cell remembered from before must be updated or dropped.
    void autoSizeFollowsAppendsAndRemovals()
    {
        auto list = MakeList();
        list->show();
        list->AddRow("short");
        list->AutoSizeColumns(0);
        const int narrow = list->GetColumnWidth(0);
        list->AddRow("a much, much longer first column than before");
        list->AutoSizeColumns(0);
        QVERIFY(list->GetColumnWidth(0) > narrow);
        // Position 0, not the end: looking only at rows added behind the last one measured would
        // miss this row.
        list->AddRow("new top row that is the longest of them all, by far", -1, 0);
        list->AutoSizeColumns(0);
        QCOMPARE(list->GetColumnWidth(0), TextWidth(*list, "new top row that is the longest of them all, by far") +
                                              2 * ResultCellDelegate::TEXT_MARGIN);
        list->DeleteAllItems();
        QCOMPARE(list->GetItemCount(), 0);
        list->AddRow("short");
        list->AutoSizeColumns(0);
        // Back to the width of the first "short", which fails if anything measured before
        // DeleteAllItems survives.
        QCOMPARE(list->GetColumnWidth(0), narrow);
    }

    void autoSizeMatchesMeasuringEveryCell()
    {
        // Widest cell against the font's own measure of every cell, over mixed rows.
        auto list = MakeList();
        // A fixed seed, so each run measures the same rows and a failure can be repeated.
        QRandomGenerator random(42);
        // Mixes plain letters with pieces that need special care: a tab, multi-byte characters, an
        // invalid byte, a control byte, and the pairs "AV" and "fi", which kerning or a ligature
        // could make narrower than their letters added up.
        const char* pieces[] = {"a", "W", "i", "\t", "\xc3\xa9", "\xe6\x96\x87", "\xff", " ", "mm", ".", "\x1b", "AV", "fi"};
        std::vector<int> widest(3, 0);
        for (int r = 0; r < 3000; ++r) {
            std::string fields[3];
            for (std::string& field : fields) {
                // bounded(40) gives 0 to 39 pieces, so a field can also be empty.
                const int n = random.bounded(40);
                for (int i = 0; i < n; ++i)
                    field += pieces[random.bounded(int(std::size(pieces)))];
            }
            fields[2] += "\n";
            list->AddRow(Row({fields[0], fields[1], fields[2]}).c_str());
            for (int c = 0; c < 3; ++c)
                widest[std::size_t(c)] = std::max(widest[std::size_t(c)], TextWidth(*list, fields[c]));
        }
        // The list must find the same maximum as the running one kept above, which asked the font
        // about every cell as it was added.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(list->sizeHintForColumn(c), widest[std::size_t(c)] + 2 * ResultCellDelegate::TEXT_MARGIN);
    }

    // A remembered width is wrong as soon as the columns or the font change, so the same cell is
    // measured after both.
    void autoSizeAfterColumnsOrFontChange()
    {
        auto list = MakeList();
        list->show();
        // One column only, so the long second field is stored but not shown when the row is added.
        list->SetColumns("One");
        list->AddRow("p\001a fairly long second field\001x");
        list->SetColumns(IDS_RESULT_COLUMNS);  // rows kept: their second fields now show
        list->AutoSizeColumns(1);
        QCOMPARE(list->GetColumnWidth(1), TextWidth(*list, "a fairly long second field") + 2 * ResultCellDelegate::TEXT_MARGIN);
        QFont bigger = list->font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
        // TextWidth reads the list's font again, so the expectation below is for the doubled size.
        list->setFont(bigger);
        // Kerning has to stay off in the new font: with it, the width of a text is not the sum of
        // its characters' widths.
        QVERIFY(!list->font().kerning());
        list->AutoSizeColumns(1);
        QCOMPARE(list->GetColumnWidth(1), TextWidth(*list, "a fairly long second field") + 2 * ResultCellDelegate::TEXT_MARGIN);
        // The row height must follow the font too, or larger text would be cut.
        QCOMPARE(list->verticalHeader()->defaultSectionSize(), list->RowHeight());
    }

    // The count goes to 1 with the press and to 4 with three auto-repeats. The release and two
    // other keys must leave it there.
    void deleteKeyNotifiesOncePerKeyDown()
    {
        auto list = MakeList(2);
        ShowFocused(*list);
        QSignalSpy spy(list.get(), &CResultList::deleteKeyPressed);
        QTest::keyPress(list.get(), Qt::Key_Delete);
        QCOMPARE(spy.count(), 1);
        for (int repeat = 0; repeat < 3; ++repeat) {
            // Built by hand to mark it as an auto-repeat through the last argument, which
            // QTest::keyPress does not offer.
            QKeyEvent autoRepeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(list.get(), &autoRepeat);
        }
        QCOMPARE(spy.count(), 4);
        QTest::keyRelease(list.get(), Qt::Key_Delete);
        QTest::keyClick(list.get(), Qt::Key_Down);
        QTest::keyClick(list.get(), Qt::Key_A);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(list->GetItemCount(), 2);  // the list itself deletes nothing
    }

    // The table value names the place of the request and is also the hook name expected in
    // `hooks`.
    void contextMenusWithoutIdentifiersShowNothing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("row") << "item";
        QTest::newRow("empty space") << "background";
        QTest::newRow("header") << "header";
    }
    // The hook must be called even though neither identifier names a menu; only the menu itself is
    // missing.
    void contextMenusWithoutIdentifiersShowNothing()
    {
        QFETCH(QString, where);
        MenuList list(-1, -1);
        list.resize(400, 300);
        list.SetColumns(IDS_RESULT_COLUMNS);
        list.AddRow("a\1b\1c");
        list.AutoSizeColumns(-1);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        bool menuShown = false;
        // Also closes a menu that opens against expectation, so a failing test ends instead of
        // waiting for a user.
        PopupWatcher watcher([&](QMenu* menu) {
            menuShown = true;
            menu->close();
        });
        if (where == "item")
            ContextMenuAt(list.viewport(), CellCentre(list, 0, 1));
        else if (where == "background")
            ContextMenuAt(list.viewport(), QPoint(10, list.viewport()->height() - 5));
        else
            ContextMenuAt(list.horizontalHeader()->viewport(), QPoint(10, 5));
        QCOMPARE(list.hooks, QStringList{where});
        // Gives the 10 ms timer of the watcher several chances to notice a menu before its absence
        // is asserted.
        QTest::qWait(50);
        QVERIFY(!menuShown);
    }

    // 102 is the entry behind the separator, so a mistake in counting entries would report another
    // command.
    void contextMenuWithRealIdentifier_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("command");
        QTest::newRow("row") << "item" << 102;
        QTest::newRow("empty space") << "background" << 201;
    }
    // Opens the menu with the mouse event, picks one entry by keyboard from inside the watcher and
    // checks position, entries and reported command.
    void contextMenuWithRealIdentifier()
    {
        QFETCH(QString, where);
        QFETCH(int, command);
        MenuList list(ITEM_MENU, BACKGROUND_MENU);
        list.resize(400, 300);
        list.SetColumns(IDS_RESULT_COLUMNS);
        list.AddRow("a\1b\1c");
        list.AutoSizeColumns(-1);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy commands(&list, &CResultList::menuCommand);
        const QPoint local = where == "item" ? CellCentre(list, 0, 1) : QPoint(30, list.viewport()->height() - 30);
        const QPoint global = list.viewport()->mapToGlobal(local);
        QPoint menuPos;
        QStringList texts;
        // Runs while the menu is open. It has to choose an entry, since that is what closes the
        // menu again.
        PopupWatcher watcher([&](QMenu* menu) {
            menuPos = menu->pos();
            // Separators are noted as "-", so their place is part of the comparison.
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? QString("-") : action->text());
            // Finds the entry by the number in its data, so the list must store the command number
            // there when it builds the menu.
            for (QAction* action : menu->actions())
                if (action->data().toInt() == command)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        ContextMenuAt(list.viewport(), local);
        QCOMPARE(list.hooks, QStringList{where});
        // The menu's corner lies at the clicked point. This needs room on the screen, because Qt
        // moves a menu that would not fit.
        QCOMPARE(menuPos, global);
        QCOMPARE(texts, where == "item" ? QStringList({"&Open", "-", "&Copy path"}) : QStringList({"&Clear"}));
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), command);
    }

    // Both identifiers are valid here, so an empty result shows that the header uses neither of
    // them.
    void contextMenuOnHeaderShowsNothingWhateverTheIdentifiers()
    {
        MenuList list(ITEM_MENU, BACKGROUND_MENU);
        list.resize(400, 300);
        list.SetColumns(IDS_RESULT_COLUMNS);
        list.AutoSizeColumns(-1);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        bool menuShown = false;
        PopupWatcher watcher([&](QMenu* menu) {
            menuShown = true;
            menu->close();
        });
        ContextMenuAt(list.horizontalHeader()->viewport(), QPoint(20, 5));
        QTest::qWait(50);
        QCOMPARE(list.hooks, QStringList{"header"});
        QVERIFY(!menuShown);
    }

    // Three ways to end without a menu: LoadMenu does not know 55 or 1, and the third menu is
    // known but has no pop-up to show.
    void contextMenuUnloadableOrEmptyShowsNothing_data()
    {
        QTest::addColumn<int>("menuId");
        QTest::newRow("no such menu") << 55;
        QTest::newRow("menu without pop-up") << int(EMPTY_MENU);
        QTest::newRow("program's resources") << 1;
    }
    void contextMenuUnloadableOrEmptyShowsNothing()
    {
        QFETCH(int, menuId);
        // The same number serves rows and background, though the request below is made on a row.
        MenuList list(menuId, menuId);
        list.resize(400, 300);
        list.SetColumns(IDS_RESULT_COLUMNS);
        list.AddRow("a\1b\1c");
        list.AutoSizeColumns(-1);
        list.show();
        bool menuShown = false;
        PopupWatcher watcher([&](QMenu* menu) {
            menuShown = true;
            menu->close();
        });
        ContextMenuAt(list.viewport(), CellCentre(list, 0, 0));
        QTest::qWait(50);
        QCOMPARE(list.hooks, QStringList{"item"});
        QVERIFY(!menuShown);
        // The program's own lookup must not know the number either.
        QCOMPARE(FindMenuTemplate(unsigned(menuId)), nullptr);
    }

    // A request from the keyboard has no meaningful mouse position. The event carries (5, 5), but
    // the hook must get (-1, -1), which tells it apart from a click.
    void keyboardContextMenuComesAtMinusOne()
    {
        MenuList list(-1, -1);
        list.resize(400, 300);
        list.SetColumns(IDS_RESULT_COLUMNS);
        list.AddRow("a\1b\1c");
        list.show();
        // Sent to the list itself, not to its viewport, unlike the mouse requests in the other
        // tests.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), list.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&list, &event);
        QCOMPARE(list.hooks.size(), 1);
        QCOMPARE(list.lastPoint, QPoint(-1, -1));
    }

    void clickSelectsWholeRow_data()
    {
        QTest::addColumn<int>("column");  // 3: right of the last column
        QTest::newRow("first column") << 0;
        QTest::newRow("second column") << 1;
        QTest::newRow("last column") << 2;
        QTest::newRow("right of the columns") << 3;
    }
    // A click in any column, or to the right of them, must select the full row: one selected row
    // with three selected cells, one per column.
    void clickSelectsWholeRow()
    {
        QFETCH(int, column);
        auto list = MakeList(5);
        list->resize(700, 300);
        list->show();
        // Three columns of 80 take 240 of the 700 pixels, which leaves empty space on the right
        // for the fourth case.
        for (int c = 0; c < 3; ++c)
            list->setColumnWidth(c, 80);
        // For column 3 the height of the row is taken from the last real column, and then the
        // point is moved to the right edge.
        QPoint where = CellCentre(*list, 2, std::min(column, 2));
        if (column == 3)
            where.setX(list->viewport()->width() - 10);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
        QItemSelectionModel* selection = list->selectionModel();
        QCOMPARE(selection->selectedRows().size(), 1);
        QVERIFY(selection->isRowSelected(2, QModelIndex()));
        QCOMPARE(selection->selectedIndexes().size(), 3);
    }

    // Click, Ctrl+click and Shift+click in turn select row 1, add row 4 and extend from row 4 to
    // row 5, while row 1 stays selected.
    void severalRowsCanBeSelected()
    {
        auto list = MakeList(6);
        list->show();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(*list, 4, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(*list, 5, 1));
        QModelIndexList rows = list->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());
        QList<int> numbers;
        for (const QModelIndex& index : rows)
            numbers << index.row();
        QCOMPARE(numbers, (QList<int>{1, 4, 5}));
    }

    // By default a click on a table's heading selects the column. Here it must not select, sort or
    // resize, although the sections remain clickable.
    void headerClickDoesNothing()
    {
        auto list = MakeList(4);
        // The path of this row comes first in byte order and its line comes last, so an ascending
        // sort by the last column would move it away from the top.
        list->AddRow("/a/first\0019\001zzz", -1, 0);
        list->show();
        list->AutoSizeColumns(-1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 2, 0));
        const int width0 = list->GetColumnWidth(0);
        QHeaderView* header = list->horizontalHeader();
        QVERIFY(header->sectionsClickable());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + width0 / 2, header->height() / 2));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
        QCOMPARE(list->GetItemText(0, 0), std::string("/a/first"));
        QCOMPARE(list->GetItemText(1, 0), std::string("/src/file0.cpp"));
        // Still row 2 alone, as clicked before the headings were.
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QVERIFY(list->selectionModel()->isRowSelected(2, QModelIndex()));
        QCOMPARE(list->GetColumnWidth(0), width0);
        QVERIFY(!list->isSortingEnabled());
    }

    // A double click on a row reports its index, and one in the empty space below the rows reports
    // -1.
    void doubleClickReportsRow()
    {
        auto list = MakeList(3);
        list->show();
        QSignalSpy spy(list.get(), &CResultList::rowDoubleClicked);
        list->AutoSizeColumns(-1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 1, 2));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(1).at(0).toInt(), -1);
    }

    // Without the focus the selection is no longer painted, but it is kept: the pixel changes
    // while row 1 stays selected.
    void selectionShownOnlyWithFocus()
    {
        auto list = MakeList(3);
        QWidget other;
        other.show();
        ShowFocused(*list);
        list->AutoSizeColumns(-1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 1, 0));
        // Ctrl+Down moves the focus without the selection, so the focus frame does not cover the
        // pixel that is checked.
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);  // the focus (and its rectangle) to the next row
        // Near the right edge, where the stretched last column has background but no text.
        const QPoint spot(list->viewport()->width() - 4, CellCentre(*list, 1, 2).y());
        // Polled, because the change of colour may need a turn of the event loop.
        QTRY_COMPARE(PixelAt(list->viewport(), spot), list->palette().color(QPalette::Active, QPalette::Highlight));
        list->clearFocus();
        QVERIFY(!list->hasFocus());
        QTRY_COMPARE(PixelAt(list->viewport(), spot), list->palette().color(QPalette::Active, QPalette::Base));
        QVERIFY(list->selectionModel()->isRowSelected(1, QModelIndex()));
    }

    // Compares one pixel without an owner, with one, and after it is removed again.
    void ownerChoosesCellColours()
    {
        auto list = MakeList(3);
        list->show();
        list->AutoSizeColumns(-1);
        const QPoint spot(list->viewport()->width() - 4, CellCentre(*list, 0, 2).y());
        // Below the last row there is no cell to ask about, so the list's own background must
        // stay.
        const QPoint beyond(20, list->viewport()->height() - 4);
        const QColor base = list->palette().color(QPalette::Active, QPalette::Base);
        QCOMPARE(PixelAt(list->viewport(), spot), base);  // no owner: the list's own colours

        ColouringOwner owner;
        list->SetOwner(&owner);
        list->viewport()->update();
        QCOMPARE(PixelAt(list->viewport(), spot), QColor(Qt::black));
        QCOMPARE(PixelAt(list->viewport(), beyond), base);  // below the rows: the list's background
        QVERIFY(!owner.asked.empty());
        bool sawCell = false;
        for (const ResultCellDraw& cell : owner.asked) {
            QCOMPARE(cell.clrTextBk, QColor(Qt::black));
            // Shows that the questions carry row and column numbers, by finding one particular
            // cell among them.
            sawCell = sawCell || (cell.row == 2 && cell.column == 1);
        }
        QVERIFY(sawCell);
        // The list uses the owner by pointer, and `owner` is declared after the list and so
        // destroyed before it.
        list->SetOwner(nullptr);
        QCOMPARE(PixelAt(list->viewport(), spot), base);
    }

    // The cell must arrive filled with the list's active palette colours, so that an owner that
    // changes nothing gets the normal look. This recorder changes nothing and keeps what it was
    // given.
    void ownerGetsDefaultColours()
    {
        auto list = MakeList(1);
        list->show();
        struct Recorder : ResultListOwner {
            void OnCustomdrawResults(ResultCellDraw& cell) override { cells.push_back(cell); }
            std::vector<ResultCellDraw> cells;
        } recorder;
        list->SetOwner(&recorder);
        list->AutoSizeColumns(-1);
        list->grab();
        QVERIFY(!recorder.cells.empty());
        for (const ResultCellDraw& cell : recorder.cells) {
            QCOMPARE(cell.clrText, list->palette().color(QPalette::Active, QPalette::Text));
            QCOMPARE(cell.clrTextBk, list->palette().color(QPalette::Active, QPalette::Base));
        }
    }

    // The expected text shows the format: tabs between fields, one line feed per row, and two
    // empty fields after the failure message that has only one. The line's own final line feed is
    // not doubled.
    void copySelectedRows()
    {
        auto list = MakeList();
        list->AddRow("/p/a.cpp\0011\001first line\n");
        list->AddRow("/p/b.cpp\0012\001second\tline\n");
        list->AddRow("/p/c.cpp\0013\001no line feed");
        list->AddRow("Could not open file /p/d");
        list->AddRow("/p/e.cpp\0015\001f\xc3\xbcnf\xff\n");
        ShowFocused(*list);
        // Row 4 is clicked first, but the copy must come in row order. Row 0 is never clicked and
        // must be missing from the result.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 4, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(*list, 1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(*list, 2, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(*list, 3, 2));
        // Emptied first, so text left from an earlier copy cannot make the comparison pass.
        QApplication::clipboard()->clear();
        QTest::keySequence(list.get(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("/p/b.cpp\t2\t\"second\tline\"\n"
                         "/p/c.cpp\t3\tno line feed\n"
                         "Could not open file /p/d\t\t\n"
                         "/p/e.cpp\t5\tf\u00fcnf\uFFFD\n"));
    }

    void copyIsOneUtf8TextInBothFlavours()
    {
        // The bytes are made once: plain text and UTF-8 text are the same buffer, every
        // invalid byte U+FFFD, a byte-order mark kept wherever it stands.
        auto list = MakeList();
        list->AddRow("\xef\xbb\xbf/p/a\0011\001caf\xe9\n");
        list->AddRow("/p/b\0012\001\xef\xbb\xbfmark \xe2\x82\n");
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(*list, 1, 1));
        QApplication::clipboard()->clear();
        QTest::keySequence(list.get(), QKeySequence::Copy);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        const QByteArray utf8 = copied->data(QStringLiteral("text/plain;charset=utf-8"));
        const QByteArray plain = copied->data(QStringLiteral("text/plain"));
        // The lone byte E9 turns into one EF BF BD, and the cut sequence E2 82 into two. The marks
        // EF BB BF at the start and in the middle pass unchanged.
        QCOMPARE(utf8, QByteArray("\xef\xbb\xbf/p/a\t1\tcaf\xef\xbf\xbd\n"
                                  "/p/b\t2\t\xef\xbb\xbfmark \xef\xbf\xbd\xef\xbf\xbd\n"));
        QCOMPARE(plain.constData(), utf8.constData());
    }

    // Enter opens a row only together with Ctrl. The keypad flag is ignored, since the keypad's
    // Enter brings it along, while Shift in addition or Alt instead of Ctrl prevents it.
    void ctrlEnterOpensTheFocusedRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");
        // Typed as the full flags type because a value put into the table must have exactly the
        // type of its column.
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << true;
        QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
        QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return) << (ctrl | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    }

    void ctrlEnterOpensTheFocusedRow()
    {
        // The focused row, not the selection: Ctrl+Down moves the focus and leaves row 1 selected.
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);
        auto list = MakeList(5);
        QSignalSpy opened(list.get(), &CResultList::rowDoubleClicked);
        ShowFocused(*list);
        // No row has been clicked so far, so the focus is the one the list received when it was
        // shown.
        QTest::keyClick(list.get(), Qt::Key(key), modifiers);  // the focus came to the first row
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // takeFirst also empties the spy, so the second half of the test counts from zero again.
        if (opens)
            QCOMPARE(opened.takeFirst().at(0).toInt(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 1, 2));
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
        // The click put the focus on row 1 and two presses of Ctrl+Down take it to row 3.
        QCOMPARE(list->currentIndex().row(), 3);
        QTest::keyClick(list.get(), Qt::Key(key), modifiers);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.takeFirst().at(0).toInt(), 3);
        QCOMPARE(list->currentIndex().row(), 3);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    }

    void copyQuotesFieldsThatWouldSplitARow_data()
    {
        // One row's text and what Ctrl+C puts on the clipboard for it: a field that would
        // give a spreadsheet another field or another row goes in quotes.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("copied");
        QTest::newRow("plain") << QByteArray("/p/a\0011\001x = 1;\n") << QString("/p/a\t1\tx = 1;\n");
        QTest::newRow("tab in the line") << QByteArray("/p/a\0011\001a\tb\n") << QString("/p/a\t1\t\"a\tb\"\n");
        QTest::newRow("line feed in the path") << QByteArray("/p/new\nline\0012\001x\n")
                                               << QString("\"/p/new\nline\"\t2\tx\n");
        // Only the last field loses its trailing line feed. One at the end of a path belongs to
        // the name, so it is kept and quoted.
        QTest::newRow("path ending in a line feed") << QByteArray("/p/a\n\0012\001x\n")
                                                    << QString("\"/p/a\n\"\t2\tx\n");
        QTest::newRow("carriage return in the line") << QByteArray("/p/a\0013\001a\rb\n")
                                                     << QString("/p/a\t3\t\"a\rb\"\n");
        // A quote inside the field is doubled and the whole is wrapped in quotes: say "hi" becomes
        // "say ""hi""".
        QTest::newRow("quotes doubled") << QByteArray("/p/a\0014\001say \"hi\"\n")
                                        << QString("/p/a\t4\t\"say \"\"hi\"\"\"\n");
        // The quoted message is one field, followed by two tabs for the empty second and third.
        QTest::newRow("tab in an open failure") << QByteArray("Could not open file /p/a\tb")
                                                << QString("\"Could not open file /p/a\tb\"\t\t\n");
    }

    // Any cell may be clicked, as the copy takes whole rows; here it is the middle one.
    void copyQuotesFieldsThatWouldSplitARow()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, copied);
        auto list = MakeList();
        list->AddRow(row.constData());
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 0, 1));
        QApplication::clipboard()->clear();
        QTest::keySequence(list.get(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    void deletingAllItemsReturnsToTheTopLeft()
    {
        // A new search after scrolling down and sideways shows its first row and first column.
        auto list = MakeList();
        list->resize(300, 200);
        // 300 letters and 200 rows overflow the 300 by 200 list both ways, so both scroll bars
        // have somewhere to go.
        const std::string line(300, 'x');
        for (int r = 0; r < 200; ++r)
            list->AddRow(Row({"/src/file.cpp", std::to_string(r + 1), line}).c_str());
        list->AutoSizeColumns(-1);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        // Makes sure the list really was scrolled; otherwise the zeros checked at the end would
        // prove nothing.
        QVERIFY(list->verticalScrollBar()->value() > 0 && list->horizontalScrollBar()->value() > 0);

        list->DeleteAllItems();
        for (int r = 0; r < 200; ++r)
            list->AddRow(Row({"/src/other.cpp", std::to_string(r + 1), line}).c_str());
        list->AutoSizeColumns(-1);
        // Lets delayed announcements and layout run, as they could still move the scroll bars.
        QApplication::processEvents();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        // Asks the view what lies at its top edge, besides the scroll bar values.
        QCOMPARE(list->rowAt(1), 0);
        QCOMPARE(list->columnViewportPosition(0), 0);
    }

    void keysMoveAsInAReportList_data()
    {
        // From row 5 of 40 rows, ten to a page: where the focus goes and which rows are selected.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("current");  // -1: a page further down, -2: a page further up
        QTest::addColumn<bool>("extends");  // rows from 5 to the current one are selected
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 1 << 0 << false;
        QTest::newRow("End") << int(Qt::Key_End) << none << 1 << 39 << false;
        // With Ctrl the selection still follows to the new row here, unlike Ctrl+Down, which moves
        // the focus alone.
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 0 << false;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 39 << false;
        QTest::newRow("Shift+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << 0 << true;
        QTest::newRow("Shift+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << 39 << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 1 << 6 << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 1 << 4 << false;
        QTest::newRow("Shift+Down twice") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << 7 << true;
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << 4 << true;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 1 << -1 << false;
        QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << -1
                                         << true;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 1 << 0 << false;
        // Three presses from row 5 go past the top, and the focus has to stop at row 0.
        QTest::newRow("Page Up from below") << int(Qt::Key_PageUp) << none << 3 << 0 << false;
    }
    void keysMoveAsInAReportList()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, presses);
        QFETCH(int, current);
        QFETCH(bool, extends);
        auto list = MakeList(40);
        // Heading, ten rows and the frame at top and bottom add up to a page of about ten rows.
        list->resize(300, list->horizontalHeader()->sizeHint().height() + 10 * list->RowHeight() + 2 * list->frameWidth());
        list->AutoSizeColumns(-1);
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 5, 0));
        QCOMPARE(SelectedRows(*list), QList<int>{5});
        for (int press = 0; press < presses; ++press)
            QTest::keyClick(list.get(), Qt::Key(key), modifiers);
        const int row = list->currentIndex().row();
        // The exact page step is left open: from row 5, row 13 or any later one passes.
        if (current == -1)
            QVERIFY2(row >= 5 + 8, "a page further down");
        else
            QCOMPARE(row, current);
        // With Shift the selection spans from row 5 to the current row in either direction: two
        // presses of Shift+Down give 5, 6, 7, and Shift+Up gives 4, 5. Otherwise the current row
        // alone is selected.
        QCOMPARE(SelectedRows(*list), extends ? Span(std::min(row, 5), std::max(row, 5)) : QList<int>{row});
        QCOMPARE(list->horizontalScrollBar()->value(), 0);  // no key here scrolls sideways
        // The row that has the focus must also have been scrolled into view.
        const QRect shown = list->visualRect(list->currentIndex());
        QVERIFY(list->viewport()->rect().contains(shown.center()));
    }

    // Left and Right move the view, not the focus or the selection, which stay on row 3.
    void leftAndRightScrollSideways()
    {
        auto list = MakeList(6);
        list->AddRow(Row({"/src/wide.cpp", "7", std::string(400, 'w')}).c_str());
        list->resize(300, 250);
        list->AutoSizeColumns(-1);
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 3, 0));
        QScrollBar* sideways = list->horizontalScrollBar();
        QVERIFY(sideways->maximum() > 0);
        // Step by step through the whole width, the wide last column included, and back.
        int steps = 0;
        // Ends when a press changes nothing; the start value -1 lets the first press happen at
        // position 0. The bound of 1000 keeps a bar that never settles from hanging the test.
        for (int before = -1; sideways->value() != before && steps < 1000; ++steps) {
            before = sideways->value();
            QTest::keyClick(list.get(), Qt::Key_Right);
        }
        QCOMPARE(sideways->value(), sideways->maximum());
        // There are three columns, so scrolling by whole columns could not take this many steps;
        // the wide one must be crossed in parts.
        QVERIFY2(steps > 4, "more steps than columns");
        // Going back may use no more presses than going there took.
        while (sideways->value() > 0 && steps-- > 0)
            QTest::keyClick(list.get(), Qt::Key_Left);
        QCOMPARE(sideways->value(), 0);
        QCOMPARE(list->currentIndex().row(), 3);
        QCOMPARE(SelectedRows(*list), QList<int>{3});
    }

    void focusedRowShowsAFocusRectangle()
    {
        // Rows that look alike, the focus on one of them but none selected: only the focus tells them apart.
        auto list = MakeList();
        for (int r = 0; r < 5; ++r)
            list->AddRow(Row({"/src/same.cpp", "1", "the same line"}).c_str());
        list->AutoSizeColumns(-1);
        QWidget other;
        other.show();
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 0, 0));
        // Two steps with Ctrl bring the focus to row 2 and leave the selection on row 0, so rows
        // 1, 2 and 3 are all unselected.
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(list.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(SelectedRows(*list), QList<int>{0});
        // Renders only the area the columns cover in one row, up to the right end of the last
        // column, so that images of different rows can be compared directly.
        const auto rowImage = [&](int row) {
            const QRect cells(0, list->rowViewportPosition(row), list->columnViewportPosition(2) + list->columnWidth(2),
                              list->rowHeight(row));
            return list->viewport()->grab(cells).toImage();
        };
        QVERIFY(rowImage(2) != rowImage(3));
        // The control: two rows with neither focus nor selection look the same, so the difference
        // found above comes from the focus.
        QCOMPARE(rowImage(1), rowImage(3));
        // Takes the focus away to another window, after which the frame must disappear.
        other.activateWindow();
        other.setFocus();
        QTRY_VERIFY(!list->hasFocus());
        QTRY_COMPARE(rowImage(2), rowImage(3));
    }

    void focusMarkerChoosesAColourThatStandsOut_data()
    {
        // Row background, selection colour, and whether one colour stands out 3 : 1 against both.
        QTest::addColumn<QColor>("row");
        QTest::addColumn<QColor>("selection");
        QTest::addColumn<bool>("oneColour");
        QTest::newRow("black rows, Fusion's blue") << QColor(0, 0, 0) << QColor("#308cc6") << true;
        QTest::newRow("black rows, Adwaita-Dark's blue") << QColor(0, 0, 0) << QColor("#15539e") << true;
        QTest::newRow("black rows, a light selection") << QColor(0, 0, 0) << QColor("#b0d0ff") << true;
        QTest::newRow("white rows, a mid grey selection") << QColor(255, 255, 255) << QColor(118, 118, 118) << true;
        QTest::newRow("the same mid grey") << QColor(128, 128, 128) << QColor(128, 128, 128) << true;
        QTest::newRow("white rows, a dark selection") << QColor(255, 255, 255) << QColor("#15539e") << false;
        QTest::newRow("dark grey rows, a light selection") << QColor(89, 89, 89) << QColor("#b0d0ff") << false;
    }

    // First pins the ends of the contrast scale, 1 for equal colours and 21 for black on white,
    // then checks the choice of colour and the drawn frame.
    void focusMarkerChoosesAColourThatStandsOut()
    {
        QFETCH(QColor, row);
        QFETCH(QColor, selection);
        QFETCH(bool, oneColour);
        QCOMPARE(FocusMarker::Contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(FocusMarker::Contrast(row, row), 1.0);
        const QColor colour = FocusMarker::ChooseColour(row, selection);
        // An invalid colour is the answer when no single colour stands out against both; the frame
        // must then still contrast on either background, as checked below.
        QCOMPARE(colour.isValid(), oneColour);
        // Drawn on each background, the frame has a line that stands out against it.
        for (const QColor& background : {row, selection}) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(background);
            QPainter painter(&image);
            FocusMarker::Draw(painter, image.rect(), row, selection);
            // Painting has to be finished before the image's pixels are read.
            painter.end();
            double best = 0;
            // Walks down from the top edge through twice the frame's width, so it finds the better
            // line of a frame made of two, whichever lies outside.
            for (int y = 0; y < 2 * FocusMarker::WIDTH; ++y)
                best = std::max(best, FocusMarker::Contrast(image.pixelColor(20, y), background));
            QVERIFY2(best >= FocusMarker::MIN_CONTRAST, qPrintable(QString::number(best)));
            if (oneColour) {
                QCOMPARE(image.pixelColor(20, 0), colour);
                QCOMPARE(image.pixelColor(0, 10), colour);
                QCOMPARE(image.pixelColor(20, FocusMarker::WIDTH), background);  // a frame, not a fill
            }
        }
    }

    // The styles are those installed where the test runs, so the number of cases differs between
    // machines.
    void focusMarkerStandsOutUnderEveryStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("selected");
        for (const QString& style : QStyleFactory::keys()) {
            QTest::addRow("%s, not selected", qPrintable(style)) << style << false;
            QTest::addRow("%s, selected", qPrintable(style)) << style << true;
        }
    }

    // On the main window's black rows, selected or not, the focused row's frame stands out
    // against the row and against the selection colour.
    void focusMarkerStandsOutUnderEveryStyle()
    {
        QFETCH(QString, style);
        QFETCH(bool, selected);
        QApplication::setStyle(QStyleFactory::create(style));
        // A guard, because a failed check returns early and the style belongs to the whole
        // application: later tests would otherwise run under it. It is declared before the list,
        // so the list is gone when the style changes back.
        const auto restore = qScopeGuard([] { QApplication::setStyle(QStyleFactory::create("Fusion")); });
        struct BlackRows : ResultListOwner {
            void OnCustomdrawResults(ResultCellDraw& cell) override { cell.clrTextBk = Qt::black; cell.clrText = Qt::red; }
        } owner;
        auto list = MakeList(5);
        list->SetOwner(&owner);
        list->AutoSizeColumns(-1);
        ShowFocused(*list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(*list, 0, 0));
        // Two steps from row 0 to row 2. Plain Down takes the selection along, while Ctrl leaves
        // it behind on row 0, which gives the two cases.
        for (int step = 0; step < 2; ++step)
            QTest::keyClick(list.get(), Qt::Key_Down, selected ? Qt::NoModifier : Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(list->selectionModel()->isRowSelected(2, {}), selected);
        const QColor selection = list->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor background = selected ? selection : QColor(Qt::black);
        const QImage image = list->viewport()->grab().toImage();
        const int top = list->rowViewportPosition(2);
        // Taken at the top line of the row, halfway across the first column, where the frame must
        // lie.
        const QColor marker = image.pixelColor(list->columnWidth(0) / 2, top);
        // The last line within the frame's width has the same colour, and so has the left side
        // checked next, so the frame is solid and of one colour.
        QCOMPARE(image.pixelColor(list->columnWidth(0) / 2, top + FocusMarker::WIDTH - 1), marker);
        QCOMPARE(image.pixelColor(1, top + list->rowHeight(2) / 2), marker);
        // Just inside the frame the row's own background must be back. The comparison uses rgb()
        // because two QColor objects can differ in form and still mean the same pixel.
        QCOMPARE(image.pixelColor(list->columnWidth(0) / 2, top + FocusMarker::WIDTH + 1).rgb(), background.rgb());
        // Both contrasts are required in both cases, whichever background the row has at the
        // moment.
        QVERIFY2(FocusMarker::Contrast(marker, Qt::black) >= FocusMarker::MIN_CONTRAST, qPrintable(marker.name()));
        QVERIFY2(FocusMarker::Contrast(marker, selection) >= FocusMarker::MIN_CONTRAST, qPrintable(marker.name()));
    }

    // Typed letters move the focus to the first row whose path starts with them: "/o" finds
    // "/opt/d" at row 3.
    void typingJumpsToRow()
    {
        auto list = MakeList();
        for (const char* name : {"/usr/a", "/home/b", "/home/c", "/opt/d"})
            list->AddRow(name);
        ShowFocused(*list);
        QTest::keyClicks(list.get(), "/o");
        QCOMPARE(list->currentIndex().row(), 3);
        // Waits until the time for continuing a typed text has run out, so the next keys begin a
        // new search instead of extending "/o".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        // The capital letter must match "/home" regardless of case, and the search has to wrap
        // around from row 3 to find row 1.
        QTest::keyClicks(list.get(), "/H");
        QCOMPARE(list->currentIndex().row(), 1);
    }
};

// Supplies main() with a QApplication and runs the class above. The generated code is included
// below because a class with Q_OBJECT that is defined in a source file needs it in the same file.
QTEST_MAIN(ResultListTest)
#include "ResultListTest.moc"
