#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <QComboBox>
#include <QIcon>

#include "search/SearchRun.h"
#include "ui/dialog/CAnchorDialog.h"
#include "ui/results/CResultList.h"
#include "ui/results/ResultListOwner.h"

namespace pelkin {

class SystemMenu;

// The program's main window: the inputs of a search, the "&Find" button and the
// result list in coloured columns; a double-click opens a result's file.
class CSearchDlg : public CAnchorDialog, public ResultListOwner {
    Q_OBJECT

public:
    explicit CSearchDlg(QWidget* parent = nullptr);
    ~CSearchDlg() override;

    // Runs one search from what the controls show and lists its rows. The search
    // runs on every CPU the process may run on and returns when it is over; until
    // then the window handles no event (no repaint, no input, no timer), and the
    // rows reach the list on this thread in the one-thread search's order. A search
    // that fails ends with the rows it gave. The rows may take only the memory the
    // system can give as the search starts (RowMemoryBudget): where the next row would
    // take more, or memory runs out before that, the search stops there as if it were
    // over, and a last row says so in the first column.
    void OnFind();

    // How OnFind searches: with `threads` threads (0: one for each CPU the process
    // may run on; 1: on this thread alone) and those settings. For tests and benchmarks.
    void SetSearchThreads(int threads) { m_nSearchThreads = threads; }
    void SetSearchSettings(SearchSettings settings) { m_searchSettings = std::move(settings); }
    // The memory the rows of the next searches may take in place of the system's
    // budget; empty: the system's again. For tests.
    void SetRowMemoryBudget(std::optional<std::size_t> bytes) { m_rowMemoryBudget = bytes; }

    // Hands the first column of that row to the desktop's opener; -1 (no row) does nothing.
    void OnDblclkResults(int row);

    // Every cell on black, its text coloured by its column.
    void OnCustomdrawResults(ResultCellDraw& cell) override;

    // "...": lets the user choose the folder; a confirmed folder goes into "In Folder",
    // and every other control keeps what the user had put there.
    void OnBrowse();

    // A command of the system menu: the window commands, and the About box for every
    // identifier whose value with the low four bits cleared is IDM_ABOUT.
    void OnSysCommand(unsigned command, std::intptr_t parameter = 0);

    // The picture shown while the minimised window is dragged.
    const QIcon& OnQueryDragIcon() const { return m_hIcon; }

    // The window's own system menu.
    SystemMenu* GetSystemMenu() const { return m_pSystemMenu; }

signals:
    // F1 without a modifier: the application's help command.
    void helpRequested();

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control) override;
    void OnPaint() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ConnectHandlers();
    void AppendAboutItem();
    void PressDefaultButton();
    void PaintMinimized();
    void PopupSystemMenu();
    // Tells a screen reader how many rows the list holds now.
    void AnnounceRowCount();
    // Has the memory a search freed go back to the system when the event loop is next idle.
    void GiveMemoryBackWhenIdle();
    // How a search into the list ended.
    enum class SearchEnd { NotRun, Ran, OutOfMemory };
    // Runs the search into the list; Ran also when it failed on the way, but for
    // running out of memory.
    SearchEnd RunSearchIntoList(const SearchRequest& request);
    // The last row, when memory stopped the search.
    void TellWhyStopped(SearchEnd end);

    QComboBox m_comboFileTypes;
    CResultList m_listResults;
    std::string m_strFindWhat;
    std::string m_strFolder;
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    QIcon m_hIcon;
    int m_nSearchThreads = 0;
    SearchSettings m_searchSettings;
    std::optional<std::size_t> m_rowMemoryBudget;  // set by tests
    SystemMenu* const m_pSystemMenu;  // owned by the dialog as its child
    QMetaObject::Connection m_givingMemoryBack;  // until the event loop is next idle
};

}  // namespace pelkin
