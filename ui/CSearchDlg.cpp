#include "ui/CSearchDlg.h"

#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <new>

#include "search/ParallelSearch.h"
#include "search/RaisedOpenFileLimit.h"
#include "ui/about/CAboutBox.h"
#include "ui/dialog/AnchorPoint.h"
#include "ui/dialog/DataExchange.h"
#include "ui/dialog/SystemMenu.h"
#include "ui/dialog/WindowMenuKeys.h"
#include "ui/folders/CFolderPicker.h"
#include "ui/paths/DesktopOpener.h"
#include "ui/paths/PathText.h"
#include "ui/resources/ResourceIds.h"
#include "ui/resources/ResourceImages.h"
#include "ui/results/RowMemoryBudget.h"

namespace pelkin {

namespace {

// The name of "..." for a screen reader: what the button is for.
constexpr const char* kBrowseName = "Choose Folder";

// Text colours of the result columns; every cell is drawn on black.
const QColor kFileNameColour(128, 128, 255);
const QColor kLineNumberColour(0, 255, 0);
const QColor kLineColour(255, 0, 0);

bool IsEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto& key = *static_cast<const QKeyEvent*>(event);
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !CResultList::IsOpenKey(key);
}

// Alt+Space, the Menu key and Shift+F10 open the window menu from every control;
// none of them reaches the control (a button would take Alt+Space for Space).
bool IsSystemMenuKey(const QEvent* event)
{
    return IsAltSpace(*event) || IsKeyboardMenuRequest(*event);
}

// The last row of a search the rows' memory stopped, standing as an open-failure row does.
constexpr const char* kStoppedForMemory = "Search stopped: not enough memory for more rows";
// Memory the notice may take beyond the rows': a page for its bytes, a few for its records.
constexpr std::size_t kNoticeRoom = std::size_t{64} << 10;

// What a screen reader says of the result list after a search.
QString RowCountText(int rows)
{
    return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
}

}  // namespace

CSearchDlg::CSearchDlg(QWidget* parent)
    : CAnchorDialog(IDD_SEARCH_DIALOG, parent),
      m_listResults(-1, -1),
      m_hIcon(LoadResourceIcon(IDI_MAIN)),
      m_pSystemMenu(new SystemMenu(this))
{
    m_listResults.SetOwner(this);
}

CSearchDlg::~CSearchDlg() = default;

QWidget* CSearchDlg::CreateControl(const ControlTemplate& control)
{
    if (control.id == IDC_FILE_TYPES)
        return &m_comboFileTypes;
    if (control.id == IDC_RESULTS)
        return &m_listResults;
    return nullptr;
}

void CSearchDlg::DoDataExchange(DataExchange& dx)
{
    CAnchorDialog::DoDataExchange(dx);
    dx.Text(IDC_FIND_WHAT, m_strFindWhat);
    dx.Text(IDC_FOLDER, m_strFolder);
    dx.Check(IDC_MATCH_CASE, m_bMatchCase);
    dx.Check(IDC_WHOLE_WORD, m_bWholeWord);
}

bool CSearchDlg::OnInitDialog()
{
    CAnchorDialog::OnInitDialog();

    setWindowIcon(m_hIcon);  // both images: the big and the small icon
    AppendAboutItem();

    AnchorControl(IDC_FIND, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    AnchorControl(IDC_BROWSE, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
    AnchorControl(IDC_FIND_WHAT, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AnchorControl(IDC_FILE_TYPES, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AnchorControl(IDC_FOLDER, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AnchorControl(IDC_RESULTS, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);

    m_listResults.SetColumns(IDS_RESULT_COLUMNS);
    m_listResults.AutoSizeColumns(-1);

    m_comboFileTypes.setCurrentIndex(0);
    if (QWidget* browse = GetDlgItem(IDC_BROWSE))
        browse->setAccessibleName(QString::fromLatin1(kBrowseName));
    ConnectHandlers();
    return true;
}

void CSearchDlg::AppendAboutItem()
{
    const std::string about = LoadResourceString(IDS_ABOUT_MENU);
    if (about.empty())
        return;
    m_pSystemMenu->AppendSeparator();
    m_pSystemMenu->AppendItem(IDM_ABOUT, DecodeBytes(about));
}

void CSearchDlg::ConnectHandlers()
{
    if (auto* find = qobject_cast<QPushButton*>(GetDlgItem(IDC_FIND)))
        connect(find, &QPushButton::clicked, this, &CSearchDlg::OnFind);
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(IDC_BROWSE)))
        connect(browse, &QPushButton::clicked, this, &CSearchDlg::OnBrowse);
    connect(&m_listResults, &CResultList::rowDoubleClicked, this, &CSearchDlg::OnDblclkResults);
    // The list's Delete notification is left unanswered: the default button stays.
    // Every control is watched for the window menu's keys, which a focused control would
    // otherwise take for its own (a button Alt+Space as Space, an edit box the Menu key)
    // when the shortcut does not reach the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    connect(m_pSystemMenu, &SystemMenu::commandChosen, this, [this](unsigned id) { OnSysCommand(id); });
    auto* systemMenuKeys = new QShortcut(this);
    systemMenuKeys->setKeys({QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::Key_Menu),
                             QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    connect(systemMenuKeys, &QShortcut::activated, this, &CSearchDlg::PopupSystemMenu);
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, &CSearchDlg::helpRequested);
}

void CSearchDlg::OnFind()
{
    UpdateData(true);
    m_listResults.DeleteAllItems();
    m_listResults.SetRowMemoryLimit(m_rowMemoryBudget ? *m_rowMemoryBudget : RowMemoryBudget::Now());

    const int selected = m_comboFileTypes.currentIndex();
    const std::string pattern = selected >= 0 ? m_comboFileTypes.itemText(selected).toUtf8().toStdString() : "";

    SearchRequest request;
    request.findText = m_strFindWhat;
    request.folder = m_strFolder;
    request.pattern = pattern;
    request.matchCase = m_bMatchCase;
    request.wholeWord = m_bWholeWord;
    const SearchEnd end = RunSearchIntoList(request);
    if (end != SearchEnd::NotRun) {
        TellWhyStopped(end);
        m_listResults.AutoSizeColumns(-1);
    }
    GiveMemoryBackWhenIdle();
    AnnounceRowCount();
}

void CSearchDlg::GiveMemoryBackWhenIdle()
{
    // The search's collected paths (tens of MB for a big tree) are freed by now, but the
    // heaps keep free pages resident: they go back to the system once the window has
    // nothing left to do (the rows painted), so that the user does not wait for it.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        malloc_trim(0);
        return;
    }
    if (!m_givingMemoryBack)
        m_givingMemoryBack = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                     [] { malloc_trim(0); }, Qt::SingleShotConnection);
}

CSearchDlg::SearchEnd CSearchDlg::RunSearchIntoList(const SearchRequest& request)
{
    // The run's threads search and lay the rows out in the list's own form; every row
    // reaches the list here, on this thread.
    const int threads = m_nSearchThreads > 0 ? m_nSearchThreads : RunnableCpuCount();
    // With the search on several threads, this one only stores the rows, and their
    // widths are taken on every CPU once the search is over.
    m_listResults.SetWidthThreads(threads);
    // Once the list refuses a row for its memory, the search stops.
    SearchSettings settings = m_searchSettings;
    if (settings.stop == nullptr)
        settings.stop = &m_listResults.RowsRefused();
    // On a share the search keeps many files open at once; the programs a double-click
    // starts later get the usual limit again.
    const RaisedOpenFileLimit openFiles;
    try {
        return RunParallelSearch(request, m_listResults, settings,
                                 ParallelSettings{.threads = threads, .layout = &m_listResults})
                   ? SearchEnd::Ran
                   : SearchEnd::NotRun;
    } catch (const std::bad_alloc&) {
        // Memory ran out before the budget did (a limit on address space counts memory
        // mapped, not memory used): the run has ended, the list keeps its rows.
        return SearchEnd::OutOfMemory;
    } catch (...) {
        // Another failure on one of the run's threads: the run has ended and stopped
        // every thread, and the list keeps the rows it had by then.
        return SearchEnd::Ran;
    }
}

void CSearchDlg::TellWhyStopped(SearchEnd end)
{
    if (end != SearchEnd::OutOfMemory && !m_listResults.RowsRefused())
        return;
    // A little beyond the memory the rows reached: the notice's bytes and records,
    // not a whole piece more, which the limit on data may not leave room for.
    m_listResults.SetRowMemoryLimit(m_listResults.RowMemory() + kNoticeRoom);
    const std::string_view notice = kStoppedForMemory;
    try {
        m_listResults.AddFileRow(notice, notice.size());
    } catch (const std::bad_alloc&) {
        // Not even that fits: the rows stay as they are.
    }
}

void CSearchDlg::AnnounceRowCount()
{
    // Every search has its answer, the same count as before included.
    m_listResults.TellScreenReader(RowCountText(m_listResults.GetItemCount()));
}

void CSearchDlg::OnDblclkResults(int row)
{
    if (row == -1)
        return;
    OpenWithDesktop(m_listResults.GetItemText(row, 0));
}

void CSearchDlg::OnCustomdrawResults(ResultCellDraw& cell)
{
    cell.clrTextBk = QColor(0, 0, 0);
    if (cell.column == 0)
        cell.clrText = kFileNameColour;
    else if (cell.column == 1)
        cell.clrText = kLineNumberColour;
    else
        cell.clrText = kLineColour;
}

void CSearchDlg::OnBrowse()
{
    UpdateData(true);
    CFolderPicker picker;
    if (picker.Browse(this)) {
        m_strFolder = picker.m_strPath;
        UpdateData(false);
    }
}

void CSearchDlg::OnSysCommand(unsigned command, std::intptr_t)
{
    switch (command & 0xFFF0) {
    case IDM_ABOUT: {
        CAboutBox about(this);
        about.DoModal();
        break;
    }
    case COMMAND_SHOW_NORMAL:
        showNormal();
        break;
    case COMMAND_SHOW_MINIMIZED:
        showMinimized();
        break;
    case COMMAND_SHOW_MAXIMIZED:
        showMaximized();
        break;
    case COMMAND_CLOSE:
        close();
        break;
    default:
        break;
    }
}

void CSearchDlg::OnPaint()
{
    if (isMinimized())
        PaintMinimized();
    else
        CAnchorDialog::OnPaint();
}

void CSearchDlg::PaintMinimized()
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    const int x = (width() - iconSize + 1) / 2;
    const int y = (height() - iconSize + 1) / 2;
    m_hIcon.paint(&painter, QRect(x, y, iconSize, iconSize));
}

void CSearchDlg::PopupSystemMenu()
{
    // The Menu key comes as a key and as a context-menu request: the menu opens once.
    if (QMenu* open = m_pSystemMenu->PopupMenu(); open && open->isVisible())
        return;
    m_pSystemMenu->Popup(mapToGlobal(QPoint(0, 0)));
}

bool CSearchDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (IsSystemMenuKey(event)) {
        if (event->type() != QEvent::KeyRelease)
            PopupSystemMenu();
        return true;
    }
    // The list would take Enter for itself; in this dialog it presses the default button.
    if (watched == &m_listResults && IsEnterKey(event)) {
        PressDefaultButton();
        return true;
    }
    return CAnchorDialog::eventFilter(watched, event);
}

void CSearchDlg::PressDefaultButton()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

void CSearchDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        PopupSystemMenu();
        event->accept();
        return;
    }
    // Only the empty background and the static labels, which take no clicks, open the menu.
    QWidget* child = childAt(event->pos());
    if (event->reason() == QContextMenuEvent::Mouse && (!child || qobject_cast<QLabel*>(child))) {
        m_pSystemMenu->Popup(event->globalPos());
        event->accept();
        return;
    }
    CAnchorDialog::contextMenuEvent(event);
}

}  // namespace pelkin
