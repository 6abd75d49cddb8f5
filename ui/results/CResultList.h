#pragma once

#include <QElapsedTimer>
#include <QTableView>
#include <atomic>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "search/RowLayout.h"
#include "search/RowSink.h"
#include "ui/results/CellWidthMeter.h"
#include "ui/results/ResultListOwner.h"

class QKeyEvent;
class QMenu;

namespace pelkin {

class ResultModel;
class SpokenNotice;
struct MenuTemplate;

// The list of search results: columns and rows given as strings whose fields are
// separated by FIELD_SEPARATOR. Whole rows are selected (several at once); the
// header can be clicked and does nothing; the selection is not shown while the
// list does not have the focus. Cells keep the bytes they were given and show
// them decoded as UTF-8 on one line. Keys work as in a list in report view:
// Home and End (also with Ctrl) go to the first and last row, the arrow and page
// keys move by rows (Shift extends the selection), Left and Right scroll
// sideways; the focused row shows a frame while the list has the focus, which
// stands out against the row's colours and the selection colour (FocusMarker).
// It tells its parent about the Delete key, double-clicks (and Ctrl+Enter, which
// opens the focused row as a double-click does) and commands chosen in its context
// menus through signals, and copies the selected rows as tab-separated text on Ctrl+C.
// A screen reader finds it named "Results", a table whose cells offer "Open"
// (ResultListAccessible), and hears what the list's owner tells through it.
class CResultList : public QTableView, public RowSink, public RowLayout {
    Q_OBJECT

public:
    // -1 for a menu identifier: no context menu there.
    explicit CResultList(int itemMenuId = -1, int backgroundMenuId = -1, QWidget* parent = nullptr);
    ~CResultList() override;

    // Replaces all columns by one column per field of the string resource
    // (a missing resource gives one column with an empty heading).
    void SetColumns(unsigned stringId);
    // Replaces all columns by one column per field of the headings, each left-aligned
    // and zero pixels wide until sized. Rows are kept.
    void SetColumns(std::string_view headings);

    // Adds a row whose fields go to the columns in order; fields beyond the last
    // column are not shown. `rowIndex` -1 (or beyond the last row) appends. The
    // list has no images: the image index is accepted and not shown. Returns the
    // new row's index, or -1 (nothing added) for a null or empty text.
    int AddRow(const char* rowText, int imageIndex = -1, int rowIndex = -1);
    int AddRow(std::string_view rowText, int imageIndex, int rowIndex);
    // The search run's way in: appends the row.
    void AddRow(std::string_view rowText) override;
    // The search run's way in for the rows of a file: appends the row, whose first
    // column shows exactly its first `firstFieldLength` bytes (a path may hold
    // separators); the rest is split at every separator. A length that does not
    // end at a separator or at the text's end is not taken: the row is split as by AddRow.
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;
    // The search's threads lay rows out in the form the list keeps them in, and the
    // list keeps the chunks they were made in (RowStore::LayOut): the rows are those
    // AddFileRow would have added one at a time.
    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;
    std::string_view TakeChunk(std::string& chunk) override;

    // How the widths of the rows added are taken: with 1 (the default) each row is
    // looked at as it is added; with more, rows are only stored, and sizing the
    // columns looks at all of them on up to that many threads (for a search on
    // several threads, whose rows this thread then only stores). The widths are the
    // same either way.
    void SetWidthThreads(int threads);

    // Sizes one column, or every column for a negative index, to fit both its
    // widest cell and its heading; the last column reaches at least to the
    // list's right edge. An index with no column does nothing.
    void AutoSizeColumns(int column = -1);

    // Removes every row; the view goes back to the first row and the first column.
    // The limit on the rows' memory stays.
    void DeleteAllItems();

    // Rows are taken while they hold at most `bytes` of memory together (the store's
    // bytes and records, and what the view keeps for each row): the first row that
    // would go beyond, and every row after it until DeleteAllItems, is refused, so
    // that the rows kept are always the first ones given. A new limit takes rows
    // again. NO_MEMORY_LIMIT: none.
    void SetRowMemoryLimit(std::size_t bytes);
    static constexpr std::size_t NO_MEMORY_LIMIT = std::numeric_limits<std::size_t>::max();
    // Set once a row has been refused for the limit; a search's stop flag
    // (SearchSettings::stop), which its threads may read at any time.
    const std::atomic<bool>& RowsRefused() const { return m_rowsRefused; }
    // The memory the rows hold, as the limit counts it.
    std::size_t RowMemory() const;
    int GetItemCount() const;
    // The exact bytes given to AddRow or AddFileRow for that cell; empty for a cell that does not exist.
    std::string GetItemText(int row, int column) const;
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    std::string GetColumnHeading(int column) const;

    // Who chooses the cells' colours; null (the default) draws the list's own colours.
    void SetOwner(ResultListOwner* owner) { m_pOwner = owner; }
    // The row under a point of the viewport, or -1.
    int HitTestRow(QPoint viewportPos) const;

    // Makes the view know every row added so far. Happens by itself on the next
    // turn of the event loop and before the list handles any event.
    void FlushPendingRows();

    // Height of every row, in pixels.
    int RowHeight() const;

    // Lets the owner choose the colours of a cell that is about to be drawn.
    void AskOwnerForColours(ResultCellDraw& cell) const;

    int sizeHintForColumn(int column) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;

    // The key that opens the focused row as a double-click on it does: Ctrl+Enter,
    // with the main or the keypad Enter key.
    static bool IsOpenKey(const QKeyEvent& event);
    // Does for the focused row what a double-click on it does (nothing without one).
    void OpenCurrentRow();
    // Does for that row what a double-click on it does (-1: as one on no row).
    void OpenRow(int row);

    // Tells a screen reader the text at once, wherever the focus is (also when it is
    // the same as the last time), and keeps it as the list's description.
    void TellScreenReader(const QString& text);

    int itemMenuId() const { return m_nItemMenuID; }
    int backgroundMenuId() const { return m_nBackgroundMenuID; }

signals:
    // The Delete key went down (once per key-down, auto-repeats included).
    void deleteKeyPressed();
    // A double-click, or the open key on the focused row; row is -1 when it hit no row.
    void rowDoubleClicked(int row);
    // A command chosen in one of the list's context menus.
    void menuCommand(int commandId);

protected:
    // Context menu over the header: nothing.
    virtual void OnHeaderContextMenu(int x, int y);
    // Context menu over a row: the item menu at the point.
    virtual void OnItemContextMenu(int x, int y);
    // Context menu over empty space: the background menu at the point.
    virtual void OnBackgroundContextMenu(int x, int y);
    // Shows the first pop-up of the menu resource with its top-left corner at the
    // screen point and emits the command chosen. Nothing for -1, a menu that cannot
    // be loaded, or a menu without a pop-up.
    void ShowMenuResource(int menuId, int x, int y);
    // The menu resource with that identifier, or null.
    virtual const MenuTemplate* LoadMenu(unsigned menuId) const;

    // The context-menu request with its point in screen coordinates ((-1, -1) from the keyboard).
    void OnContextMenu(QPoint screenPoint);

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void SetUpView();
    void SetUpRowHeader();
    int StoreRow(std::string_view rowText, int rowIndex, std::size_t firstFieldLength);
    // Whether `rows` more rows costing `bytes` in the store fit under the memory limit;
    // once they do not, every later row is refused.
    bool TakeRoom(std::size_t bytes, std::size_t rows);
    static QFont MeasuringFont(QFont font);
    void KeepMeasuringFont();
    void CopySelection() const;
    void DrawFocusRow();
    QByteArray SelectedRowsText() const;
    int HeadingWidth(int column) const;
    int SpaceLeftForLastColumn() const;
    // Announces pending rows before the list or its viewport handles anything, and
    // takes context-menu events; true when the event was taken.
    bool HandleOwnEvent(QEvent* event);
    void HandleContextMenuEvent(QContextMenuEvent* event);
    QMenu* BuildPopup(const MenuTemplate& menu);
    int FindRowStartingWith(const QByteArray& prefix, int from) const;

    const int m_nItemMenuID;
    const int m_nBackgroundMenuID;
    ResultModel* m_pModel = nullptr;  // null until constructed: events arrive before
    ResultListOwner* m_pOwner = nullptr;
    mutable CellWidthMeter m_meter;
    bool m_bNoteRows = true;  // each row's widths are looked at as it is added
    std::size_t m_rowMemoryLimit = NO_MEMORY_LIMIT;
    std::atomic<bool> m_rowsRefused{false};
    QByteArray m_typedPrefix;        // what the user typed for the type-ahead search
    QElapsedTimer m_typedSince;
    SpokenNotice* m_pNotice = nullptr;  // a child of the list
};

}  // namespace pelkin
