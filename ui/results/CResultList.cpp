#include "ui/results/CResultList.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/accessible/ItemViewAccessible.h"
#include "ui/accessible/SpokenNotice.h"
#include "ui/resources/Resources.h"
#include "ui/results/CellText.h"
#include "ui/results/FocusMarker.h"
#include "ui/results/ResultCellDelegate.h"
#include "ui/results/ResultListAccessible.h"
#include "ui/results/ResultModel.h"
#include "ui/results/RowStore.h"

namespace pelkin {

namespace {

// What the view keeps for each row beyond the store: its row header's section.
constexpr std::size_t VIEW_BYTES_PER_ROW = 16;

// The field as valid UTF-8, as the list shows it: each byte that is not part of a
// valid sequence becomes U+FFFD. Only a field with a byte beyond ASCII is decoded
// (into `decoded`), and a byte-order mark at its start is kept, not dropped.
std::string_view ValidUtf8(std::string_view field, QByteArray& decoded)
{
    if (std::none_of(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return field;
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    const std::size_t marks = field.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK ? BYTE_ORDER_MARK.size() : 0;
    const std::string_view rest = field.substr(marks);
    decoded = QByteArray(field.data(), qsizetype(marks)) +
              QString::fromUtf8(rest.data(), qsizetype(rest.size())).toUtf8();
    return {decoded.constData(), std::size_t(decoded.size())};
}

// The copied text, made in two passes: the first only counts its bytes, so that the
// second writes them into a buffer of that size, which never grows (growing would
// copy the text, and hold it twice on the way).
class CopiedText {
public:
    explicit CopiedText(QByteArray* bytes) : m_bytes(bytes) {}
    void Append(std::string_view piece)
    {
        if (m_bytes != nullptr)
            m_bytes->append(piece.data(), qsizetype(piece.size()));
        m_size += qsizetype(piece.size());
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }
    qsizetype Size() const { return m_size; }

private:
    QByteArray* const m_bytes;  // null while counting
    qsizetype m_size = 0;
};

// Appends one field of a copied row as spreadsheets read tab-separated text: a
// field holding a tab, a line break or a quote goes in quotes, its quotes doubled,
// so that it stays one field of one row; any other field goes as it is.
void AppendCopiedField(CopiedText& text, std::string_view cell)
{
    QByteArray decoded;
    const std::string_view field = ValidUtf8(cell, decoded);
    if (field.find_first_of("\t\n\r\"") == std::string_view::npos) {
        text.Append(field);
        return;
    }
    text.Append('"');
    std::size_t from = 0;
    for (std::size_t quote = field.find('"'); quote != std::string_view::npos; quote = field.find('"', from)) {
        text.Append(field.substr(from, quote + 1 - from));
        text.Append('"');
        from = quote + 1;
    }
    text.Append(field.substr(from));
    text.Append('"');
}

// Appends the rows of the spans (sorted by their top rows; a row in several is copied
// once), each ending in a line feed, their fields separated by tabs.
void AppendCopiedRows(CopiedText& text, const ResultModel& model, const std::vector<std::pair<int, int>>& spans,
                      int fieldCount)
{
    int next = 0;  // rows below this one are already copied
    for (const auto& [top, bottom] : spans) {
        for (int row = std::max(top, next); row <= bottom; ++row) {
            for (int column = 0; column < fieldCount; ++column) {
                if (column > 0)
                    text.Append('\t');
                // The line's own line feed ends the copied row; any other byte is the field's.
                const std::string_view cell = model.CellBytes(row, column);
                AppendCopiedField(text, column == fieldCount - 1 ? CellText::WithoutLineFeed(cell) : cell);
            }
            text.Append('\n');
        }
        next = std::max(next, bottom + 1);
    }
}

}  // namespace

CResultList::CResultList(int itemMenuId, int backgroundMenuId, QWidget* parent)
    : QTableView(parent),
      m_nItemMenuID(itemMenuId),
      m_nBackgroundMenuID(backgroundMenuId),
      m_meter(MeasuringFont(font()))
{
    setFont(m_meter.Font());
    m_pModel = new ResultModel(this);
    setModel(m_pModel);
    setItemDelegate(new ResultCellDelegate(*this));
    SetUpView();
    QAccessible::installFactory(&ResultListAccessible::Create);
    setAccessibleName(QStringLiteral("Results"));
    m_pNotice = new SpokenNotice(this);
}

CResultList::~CResultList() = default;

QFont CResultList::MeasuringFont(QFont font)
{
    // Widths of plain text then add up character by character, which keeps
    // sizing a million rows fast and exact; a list of code and paths needs no ligatures.
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

void CResultList::SetUpView()
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    SetUpRowHeader();

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setSortIndicatorShown(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Interactive);
}

void CResultList::SetUpRowHeader()
{
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight());
}

int CResultList::RowHeight() const
{
    return fontMetrics().height() + 4;
}

void CResultList::SetColumns(unsigned stringId)
{
    SetColumns(LoadResourceString(stringId));
}

void CResultList::SetColumns(std::string_view headings)
{
    FlushPendingRows();
    std::vector<std::string> fields;
    for (std::string_view field : RowStore::SplitFields(headings))
        fields.emplace_back(field);
    m_pModel->SetHeadings(std::move(fields));
    m_meter.Reset(GetColumnCount());
    for (int column = 0; column < GetColumnCount(); ++column)
        setColumnWidth(column, 0);
}

int CResultList::AddRow(const char* rowText, int imageIndex, int rowIndex)
{
    if (rowText == nullptr)
        return -1;
    return AddRow(std::string_view(rowText), imageIndex, rowIndex);
}

int CResultList::AddRow(std::string_view rowText, [[maybe_unused]] int imageIndex, int rowIndex)
{
    return StoreRow(rowText, rowIndex, RowStore::FIRST_FIELD_FOUND);
}

void CResultList::AddRow(std::string_view rowText)
{
    StoreRow(rowText, -1, RowStore::FIRST_FIELD_FOUND);
}

void CResultList::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    StoreRow(rowText, -1, firstFieldLength);
}

bool CResultList::LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                         std::string& out) const
{
    return RowStore::LayOut(rowText, firstFieldLength, sameFile, out);
}

void CResultList::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    if (!TakeRoom(m_pModel->Store().LaidOutCost(laidOut, rows), rows))
        return;
    const std::size_t from = m_pModel->Store().Size();
    m_pModel->AddLaidOut(laidOut, rows);
    for (std::size_t row = from; m_bNoteRows && row < m_pModel->Store().Size(); ++row)
        m_meter.NoteRow(m_pModel->Store(), row);
}

std::string_view CResultList::TakeChunk(std::string& chunk)
{
    // A chunk beyond the limit stays with the search; its rows are refused.
    if (m_rowsRefused.load(std::memory_order_relaxed) || RowMemory() + chunk.capacity() > m_rowMemoryLimit)
        return chunk;
    return m_pModel->KeepChunk(chunk);
}

int CResultList::StoreRow(std::string_view rowText, int rowIndex, std::size_t firstFieldLength)
{
    if (!TakeRoom(RowStore::RowCost(rowText), 1))
        return -1;
    const int index = m_pModel->AddRow(rowText, rowIndex, firstFieldLength);
    if (index < 0)
        return index;
    if (m_bNoteRows)
        m_meter.NoteRow(m_pModel->Store(), static_cast<std::size_t>(index));
    return index;
}

void CResultList::SetWidthThreads(int threads)
{
    m_bNoteRows = threads <= 1;
    m_meter.SetThreads(threads);
}

void CResultList::AutoSizeColumns(int column)
{
    FlushPendingRows();
    const int count = GetColumnCount();
    if (column >= count)
        return;
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? count - 1 : column;

    setUpdatesEnabled(false);
    for (int c = first; c <= last; ++c) {
        const int contentWidth = sizeHintForColumn(c);
        int headingWidth = HeadingWidth(c);
        if (c == count - 1)
            headingWidth = std::max(headingWidth, SpaceLeftForLastColumn());
        setColumnWidth(c, std::max(contentWidth, headingWidth));
    }
    setUpdatesEnabled(true);
}

int CResultList::HeadingWidth(int column) const
{
    return std::max(horizontalHeader()->sectionSizeHint(column), 0);
}

int CResultList::SpaceLeftForLastColumn() const
{
    // The viewport as it will be once the scroll bars match the rows now in the list.
    const QSize viewportSize = maximumViewportSize();
    int width = viewportSize.width();
    const qint64 contentHeight = qint64(m_pModel->rowCount()) * RowHeight();
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded && contentHeight > viewportSize.height())
        width -= verticalScrollBar()->sizeHint().width();
    const int last = GetColumnCount() - 1;
    return width - horizontalHeader()->sectionPosition(last);
}

int CResultList::sizeHintForColumn(int column) const
{
    const int widest = m_meter.WidestCell(m_pModel->Store(), column);
    return widest < 0 ? 0 : widest + 2 * ResultCellDelegate::TEXT_MARGIN;
}

void CResultList::SetRowMemoryLimit(std::size_t bytes)
{
    m_rowMemoryLimit = bytes;
    m_rowsRefused.store(false, std::memory_order_relaxed);
}

bool CResultList::TakeRoom(std::size_t bytes, std::size_t rows)
{
    if (m_rowsRefused.load(std::memory_order_relaxed))
        return false;
    const std::size_t held = RowMemory();
    const std::size_t wanted = bytes + rows * VIEW_BYTES_PER_ROW;
    if (held <= m_rowMemoryLimit && wanted <= m_rowMemoryLimit - held)
        return true;
    m_rowsRefused.store(true, std::memory_order_relaxed);
    return false;
}

std::size_t CResultList::RowMemory() const
{
    return m_pModel->Store().BytesHeld() + m_pModel->Store().Size() * VIEW_BYTES_PER_ROW;
}

void CResultList::DeleteAllItems()
{
    m_rowsRefused.store(false, std::memory_order_relaxed);
    m_pModel->Clear();
    m_meter.ForgetRows();
    // The row header keeps room for every row it ever had; a new one starts empty.
    setVerticalHeader(new QHeaderView(Qt::Vertical, this));
    SetUpRowHeader();
    // The next rows show from the first row and the first column.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

int CResultList::GetItemCount() const
{
    return m_pModel->StoredRowCount();
}

std::string CResultList::GetItemText(int row, int column) const
{
    return std::string(m_pModel->CellBytes(row, column));
}

int CResultList::GetColumnCount() const
{
    return m_pModel->ColumnCount();
}

int CResultList::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columnWidth(column) : 0;
}

std::string CResultList::GetColumnHeading(int column) const
{
    return std::string(m_pModel->Heading(column));
}

int CResultList::HitTestRow(QPoint viewportPos) const
{
    m_pModel->AnnouncePending();
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

void CResultList::FlushPendingRows()
{
    if (m_pModel != nullptr)
        m_pModel->AnnouncePending();
}

void CResultList::AskOwnerForColours(ResultCellDraw& cell) const
{
    if (m_pOwner != nullptr)
        m_pOwner->OnCustomdrawResults(cell);
}

QModelIndex CResultList::indexAt(const QPoint& point) const
{
    // Right of the last column a row still counts as that row: a click anywhere in it selects it.
    const QModelIndex index = QTableView::indexAt(point);
    const int count = GetColumnCount();
    if (index.isValid() || count == 0 || point.x() < 0 || point.x() >= viewport()->width())
        return index;
    const int row = rowAt(point.y());
    const int last = horizontalHeader()->logicalIndex(count - 1);
    if (row < 0 || point.x() < columnViewportPosition(last) + columnWidth(last))
        return index;
    return m_pModel->index(row, last);
}

bool CResultList::event(QEvent* event)
{
    return HandleOwnEvent(event) || QTableView::event(event);
}

bool CResultList::viewportEvent(QEvent* event)
{
    return HandleOwnEvent(event) || QTableView::viewportEvent(event);
}

bool CResultList::HandleOwnEvent(QEvent* event)
{
    FlushPendingRows();
    if (event->type() != QEvent::ContextMenu)
        return false;
    HandleContextMenuEvent(static_cast<QContextMenuEvent*>(event));
    return true;
}

void CResultList::HandleContextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    OnContextMenu(fromKeyboard ? QPoint(-1, -1) : event->globalPos());
}

void CResultList::OnContextMenu(QPoint screenPoint)
{
    const QHeaderView* header = horizontalHeader();
    const QRect headerRect(header->mapToGlobal(QPoint(0, 0)), header->size());
    if (header->isVisible() && headerRect.contains(screenPoint)) {
        OnHeaderContextMenu(screenPoint.x(), screenPoint.y());
        return;
    }
    if (HitTestRow(viewport()->mapFromGlobal(screenPoint)) >= 0)
        OnItemContextMenu(screenPoint.x(), screenPoint.y());
    else
        OnBackgroundContextMenu(screenPoint.x(), screenPoint.y());
}

void CResultList::OnHeaderContextMenu(int, int)
{
}

void CResultList::OnItemContextMenu(int x, int y)
{
    ShowMenuResource(m_nItemMenuID, x, y);
}

void CResultList::OnBackgroundContextMenu(int x, int y)
{
    ShowMenuResource(m_nBackgroundMenuID, x, y);
}

const MenuTemplate* CResultList::LoadMenu(unsigned menuId) const
{
    return FindMenuTemplate(menuId);
}

void CResultList::ShowMenuResource(int menuId, int x, int y)
{
    if (menuId == -1)
        return;
    const MenuTemplate* resource = LoadMenu(static_cast<unsigned>(menuId) & 0xFFFFu);
    if (resource == nullptr || resource->popups.empty())
        return;

    QMenu* popup = BuildPopup(*resource);
    const QPointer<CResultList> self(this);
    QAction* chosen = popup->exec(QPoint(x, y));
    if (!self)
        return;  // the list, and the menu with it, went away while the menu was open
    const bool hasCommand = chosen != nullptr && chosen->data().isValid();
    const int command = hasCommand ? chosen->data().toInt() : 0;
    delete popup;
    if (hasCommand)
        emit menuCommand(command);
}

QMenu* CResultList::BuildPopup(const MenuTemplate& menu)
{
    const PopupTemplate& first = menu.popups.front();
    auto* popup = new QMenu(this);
    popup->setTitle(QString::fromUtf8(first.text != nullptr ? first.text : ""));
    for (const MenuItemTemplate& item : first.items) {
        if (item.text == nullptr) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromUtf8(item.text));
        action->setData(static_cast<int>(item.commandId));
    }
    return popup;
}

bool CResultList::IsOpenKey(const QKeyEvent& event)
{
    // Ctrl with either Enter key; Enter alone belongs to the window (it runs the search).
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier;
}

void CResultList::OpenCurrentRow()
{
    const QModelIndex current = currentIndex();
    OpenRow(current.isValid() ? current.row() : -1);
}

void CResultList::OpenRow(int row)
{
    emit rowDoubleClicked(row);
}

void CResultList::TellScreenReader(const QString& text)
{
    if (accessibleDescription() != text) {
        setAccessibleDescription(text);  // which tells the change
    } else {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // A change of an object without the focus goes unspoken; a notification is spoken.
    m_pNotice->Say(text);
}

void CResultList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The table view's own event would count its hidden row header as a column.
    QAbstractItemView::currentChanged(current, previous);
    // The focus frame spans the row, of which the view would draw only the cell again.
    for (const QModelIndex& index : {previous, current}) {
        if (index.isValid())
            viewport()->update(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row()));
    }
    ItemViewAccessible::TellCurrent(*this, current);
}

void CResultList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    ItemViewAccessible::TellSelection(*this, selected, deselected);
    QAbstractItemView::selectionChanged(selected, deselected);
}

void CResultList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        emit deleteKeyPressed();
    if (IsOpenKey(*event)) {
        OpenCurrentRow();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Sideways the list scrolls; the focus stays on its row.
        horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                          : QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex CResultList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and the last row, with or without Ctrl.
    const int rows = m_pModel->rowCount();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (cursorAction == MoveHome && rows > 0)
        return m_pModel->index(0, column);
    if (cursorAction == MoveEnd && rows > 0)
        return m_pModel->index(rows - 1, column);
    return QTableView::moveCursor(cursorAction, modifiers);
}

QItemSelectionModel::SelectionFlags CResultList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Ctrl+Home and Ctrl+End select the row they go to, as Home and End do.
    const auto* key = event != nullptr && event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event) : nullptr;
    if (key != nullptr && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        (key->modifiers() & Qt::ControlModifier)) {
        const QKeyEvent withoutControl(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
        return QTableView::selectionCommand(index, &withoutControl);
    }
    return QTableView::selectionCommand(index, event);
}

void CResultList::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (hasFocus())
        DrawFocusRow();
}

void CResultList::DrawFocusRow()
{
    const QModelIndex current = currentIndex();
    const int count = GetColumnCount();
    if (!current.isValid() || count == 0)
        return;
    const int left = columnViewportPosition(0);
    const int right = columnViewportPosition(count - 1) + columnWidth(count - 1);
    const QRect row(left, rowViewportPosition(current.row()), right - left, rowHeight(current.row()));
    // Shown whenever the list has the focus, not only once the keyboard moved it,
    // against the row's colours as its owner chooses them and against the selection.
    const QPalette& colours = palette();
    ResultCellDraw cell{current.row(), 0, colours.color(QPalette::Active, QPalette::Text),
                        colours.color(QPalette::Active, QPalette::Base)};
    AskOwnerForColours(cell);
    QPainter painter(viewport());
    FocusMarker::Draw(painter, row, cell.clrTextBk, colours.color(QPalette::Active, QPalette::Highlight));
}

void CResultList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked(HitTestRow(event->position().toPoint()));
}

void CResultList::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    ItemViewAccessible::TellCurrentAfterFocusIn(*this);
}

void CResultList::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void CResultList::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        KeepMeasuringFont();
}

void CResultList::KeepMeasuringFont()
{
    const QFont wanted = MeasuringFont(font());
    if (font() != wanted || font().kerning()) {
        setFont(wanted);  // comes back here with the font as wanted
        return;
    }
    if (m_meter.Font() != font() || !(m_meter.Font().styleStrategy() & QFont::PreferNoShaping)) {
        m_meter.SetFont(font());
        verticalHeader()->setDefaultSectionSize(RowHeight());
    }
}

void CResultList::CopySelection() const
{
    // The text is made once, as UTF-8, and both of its flavours share those bytes: no
    // copy in another encoding is kept (on X11 the clipboard hands the same bytes to
    // whoever asks for UTF-8 or text/plain).
    const QByteArray text = SelectedRowsText();
    if (text.isEmpty())
        return;
    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("text/plain;charset=utf-8"), text);
    copied->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(copied);
}

QByteArray CResultList::SelectedRowsText() const
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    const int fieldCount = std::max(GetColumnCount(), 1);

    CopiedText counted(nullptr);
    AppendCopiedRows(counted, *m_pModel, spans, fieldCount);
    QByteArray bytes;
    bytes.reserve(counted.Size());
    CopiedText written(&bytes);
    AppendCopiedRows(written, *m_pModel, spans, fieldCount);
    return bytes;
}

void CResultList::keyboardSearch(const QString& search)
{
    // Type-ahead on the first column, on the bytes, so that a million rows answer at once.
    if (search.isEmpty() || m_pModel->rowCount() == 0)
        return;
    if (!m_typedSince.isValid() || m_typedSince.elapsed() > QApplication::keyboardInputInterval())
        m_typedPrefix.clear();
    m_typedSince.start();

    const QByteArray typed = search.toUtf8();
    const bool sameKeyAgain = m_typedPrefix == typed;
    if (!sameKeyAgain)
        m_typedPrefix += typed;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool fresh = m_typedPrefix == typed;
    const int row = FindRowStartingWith(m_typedPrefix, fresh ? current + 1 : std::max(current, 0));
    if (row < 0)
        return;
    const QModelIndex index = m_pModel->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int CResultList::FindRowStartingWith(const QByteArray& prefix, int from) const
{
    const int count = m_pModel->rowCount();
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (int step = 0; step < count; ++step) {
        const int row = (from + step) % count;
        const std::string_view cell = m_pModel->CellBytes(row, 0);
        if (cell.size() < std::size_t(prefix.size()))
            continue;
        if (std::equal(prefix.begin(), prefix.end(), cell.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return row;
    }
    return -1;
}

}  // namespace pelkin
