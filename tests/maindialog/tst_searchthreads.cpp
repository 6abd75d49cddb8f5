// "&Find" with the search on several threads: the window handles no event until
// the search is over (a timer, posted events, a repaint and a key all wait for
// OnFind to return), and a search whose thread fails (an exception, an allocation
// that fails) ends with a part of the one-thread rows, shows nothing of its own,
// and leaves the window as usable as before.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"
#include "tests/support_ui/WindowSearchSteps.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

using namespace pelkin;

namespace {

// Set on a thread, every later allocation of that thread fails as when memory runs out.
thread_local bool t_bAllocationsFail = false;
// Set on a thread, its next allocation fails, and the later ones do not.
thread_local bool t_bNextAllocationFails = false;

}  // namespace

// ThreadSanitizer would take the allocator below, called from Qt's threads, whose locks
// it cannot see, for a race of ours: its build fails no allocation (the other failures
// still run).
#ifndef PELKIN_TSAN
#define PELKIN_FAILING_ALLOCATIONS 1

void* operator new(std::size_t size)
{
    if (t_bAllocationsFail)
        throw std::bad_alloc();
    if (t_bNextAllocationFails) {
        t_bNextAllocationFails = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

constexpr int kThreads = 8;
constexpr int kFolders = 8;
constexpr int kFilesPerFolder = 40;

// Counts the events of one kind that reach an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return QObject::event(event);
    }
    std::atomic<int> count{0};

private:
    const QEvent::Type m_type;
};

// How a search's thread fails.
enum class Failure {
    ExceptionInAWorker,     // a worker throws
    AllocationInAWorker,    // a worker's allocations fail from a point on
    AllocationInEveryWorker,
    ExceptionOnOneThread,   // the one-thread search (one CPU) throws
    AllocationOnOneThread,  // an allocation of the one-thread search fails
};

}  // namespace

Q_DECLARE_METATYPE(Failure)

class SearchThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noEventIsHandledDuringTheSearch();
    void failingThreadEndsTheSearchCleanly_data();
    void failingThreadEndsTheSearchCleanly();
    void rowMemoryBudgetStopsTheSearchAfterAPrefix_data();
    void rowMemoryBudgetStopsTheSearchAfterAPrefix();

private:
    SearchRequest Request() const;
    test::RecordingSink OneThreadRows() const;

    std::unique_ptr<test::TempDir> m_scratch;
    std::unique_ptr<CSearchDlg> m_dlg;
    CResultList* m_list = nullptr;
};

void SearchThreadsTest::init()
{
    m_scratch = std::make_unique<test::TempDir>();
    for (int folder = 0; folder < kFolders; ++folder) {
        for (int file = 0; file < kFilesPerFolder; ++file)
            m_scratch->WriteFile("tree/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt",
                                 "a needle\nnothing\nneedle " + std::to_string(file) + "\n");
    }
    QVERIFY(test::ShowSearchDialog(m_dlg, m_list));
    m_dlg->SetSearchThreads(kThreads);
}

void SearchThreadsTest::cleanup()
{
    m_dlg.reset();
    m_scratch.reset();
}

SearchRequest SearchThreadsTest::Request() const
{
    SearchRequest request;
    request.findText = "needle";
    request.folder = *m_scratch / "tree";
    request.pattern = "*.*";
    return request;
}

test::RecordingSink SearchThreadsTest::OneThreadRows() const
{
    test::RecordingSink engine;
    RunSearch(Request(), engine);
    return test::WithFirstFields(engine);
}

void SearchThreadsTest::noEventIsHandledDuringTheSearch()
{
    auto* findWhat = qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(IDC_FIND_WHAT));
    EventCounter posted(QEvent::User);
    EventCounter painted(QEvent::Paint);
    m_list->viewport()->installEventFilter(&painted);
    int timerFired = 0;
    std::mutex mutex;
    std::set<std::thread::id> readers;
    bool postedFromAWorker = false;
    std::condition_variable secondReader;
    m_dlg->SetSearchSettings({.readHook = [&](std::string_view, std::uint64_t) {
        std::unique_lock lock(mutex);
        readers.insert(std::this_thread::get_id());
        if (!postedFromAWorker && readers.size() > 1) {
            // From one of the run's threads, while the search goes on.
            QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
            postedFromAWorker = true;
            secondReader.notify_all();
        }
        // The first reader waits for a second one, so that the search is seen on several
        // threads however they are scheduled (on two CPUs one worker may otherwise read
        // every file); the bound only keeps a search on one thread from hanging the test.
        secondReader.wait_for(lock, std::chrono::seconds(30), [&] { return postedFromAWorker; });
    }});

    // What the window would handle at once if it handled anything: a timer due now,
    // a posted event, a key typed, a repaint.
    QTimer::singleShot(0, this, [&] { ++timerFired; });
    QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
    QCoreApplication::postEvent(findWhat, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z"));
    m_list->viewport()->update();
    painted.count = 0;

    // What had happened when OnFind returned, seen by the next slot of the click.
    int firedDuring = -1, postedDuring = -1, paintedDuring = -1;
    QString textDuring;
    auto* find = qobject_cast<QPushButton*>(m_dlg->GetDlgItem(IDC_FIND));
    const QMetaObject::Connection after = connect(find, &QPushButton::clicked, this, [&] {
        firedDuring = timerFired;
        postedDuring = posted.count;
        paintedDuring = painted.count;
        textDuring = findWhat->text();
    });
    findWhat->setText("needle");
    qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(IDC_FOLDER))->setText(QString::fromStdString(Request().folder));
    findWhat->setFocus();
    QTest::keyClick(findWhat, Qt::Key_Return);  // Enter: "&Find", which paints nothing before the search
    disconnect(after);

    QVERIFY2(readers.size() > 1, "the search did not run on several threads");
    QVERIFY(postedFromAWorker);
    QCOMPARE(firedDuring, 0);
    QCOMPARE(postedDuring, 0);
    QCOMPARE(paintedDuring, 0);
    QCOMPARE(textDuring, QStringLiteral("needle"));
    QCOMPARE(m_list->GetItemCount(), kFolders * kFilesPerFolder * 2);

    // Afterwards every one of them comes, none lost.
    QTRY_COMPARE(timerFired, 1);
    QTRY_COMPARE(posted.count.load(), 2);
    QTRY_COMPARE(findWhat->text(), QStringLiteral("needlez"));
    QTRY_VERIFY(painted.count > 0);
    m_list->viewport()->removeEventFilter(&painted);
}

void SearchThreadsTest::failingThreadEndsTheSearchCleanly_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("an exception in a worker") << Failure::ExceptionInAWorker;
#ifdef PELKIN_FAILING_ALLOCATIONS
    QTest::newRow("an allocation failing in a worker") << Failure::AllocationInAWorker;
    QTest::newRow("allocations failing in every worker") << Failure::AllocationInEveryWorker;
#endif
    QTest::newRow("an exception in the one-thread search") << Failure::ExceptionOnOneThread;
#ifdef PELKIN_FAILING_ALLOCATIONS
    QTest::newRow("an allocation failing in the one-thread search") << Failure::AllocationOnOneThread;
#endif
}

void SearchThreadsTest::failingThreadEndsTheSearchCleanly()
{
    QFETCH(Failure, failure);
    const test::RecordingSink expected = OneThreadRows();
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> reads{0};
    std::atomic<bool> failed{false};
    if (failure == Failure::ExceptionOnOneThread || failure == Failure::AllocationOnOneThread)
        m_dlg->SetSearchThreads(1);
    m_dlg->SetSearchSettings({.readHook = [&](std::string_view, std::uint64_t) {
        // Some files in, so that rows have reached the list.
        if (reads.fetch_add(1) < kFilesPerFolder)
            return;
        const bool worker = std::this_thread::get_id() != windowThread;
        switch (failure) {
        case Failure::ExceptionInAWorker:
            if (worker && !failed.exchange(true))
                throw std::runtime_error("a worker fails");
            break;
        case Failure::AllocationInAWorker:
            if (worker && !failed.exchange(true))
                t_bAllocationsFail = true;
            break;
        case Failure::AllocationInEveryWorker:
            if (worker) {
                failed = true;
                t_bAllocationsFail = true;
            }
            break;
        case Failure::ExceptionOnOneThread:
            if (!failed.exchange(true))
                throw std::runtime_error("the search fails");
            break;
        case Failure::AllocationOnOneThread:
            if (!failed.exchange(true))
                t_bNextAllocationFails = true;
            break;
        }
    }});

    test::SearchThroughWindow(*m_dlg, Request());
    QVERIFY(failed);
    // The search ended early, with rows of the one-thread search in its order, and
    // showed nothing of its own but, where memory ran out, a last row that says so.
    // Where only workers ran out of memory, the one-thread search gave the rest: every row.
    test::RecordingSink listed = test::ListedRows(*m_list);
    if (failure == Failure::AllocationOnOneThread) {
        QVERIFY(!listed.rows.empty());
        QCOMPARE(listed.rows.back(), std::string("Search stopped: not enough memory for more rows"));
        listed.rows.pop_back();
    }
    if (failure == Failure::AllocationInAWorker || failure == Failure::AllocationInEveryWorker)
        QCOMPARE(listed.rows.size(), expected.rows.size());
    else
        QVERIFY(listed.rows.size() < expected.rows.size());
    for (std::size_t row = 0; row < listed.rows.size(); ++row)
        QCOMPARE(listed.rows[row], expected.rows[row]);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(m_list->GetColumnWidth(2) > 0);

    // The window goes on: it handles events, and the next search lists every row.
    bool fired = false;
    QTimer::singleShot(0, this, [&] { fired = true; });
    QTRY_VERIFY(fired);
    m_dlg->SetSearchSettings({});
    test::SearchThroughWindow(*m_dlg, Request());
    const std::string difference = test::FirstDifference(test::ListedRows(*m_list), expected);
    QVERIFY2(difference.empty(), difference.c_str());
}

void SearchThreadsTest::rowMemoryBudgetStopsTheSearchAfterAPrefix_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("budgetDivisor");  // of the memory every row takes; 0: no memory at all
    QTest::newRow("several threads, a third") << kThreads << 3;
    QTest::newRow("several threads, none") << kThreads << 0;
    QTest::newRow("one CPU, a third") << 1 << 3;
    QTest::newRow("one CPU, none") << 1 << 0;
}

void SearchThreadsTest::rowMemoryBudgetStopsTheSearchAfterAPrefix()
{
    QFETCH(int, threads);
    QFETCH(int, budgetDivisor);
    const test::RecordingSink expected = OneThreadRows();
    m_dlg->SetSearchThreads(threads);
    test::SearchThroughWindow(*m_dlg, Request());
    const std::size_t everyRow = m_list->RowMemory();
    QCOMPARE(m_list->GetItemCount(), int(expected.rows.size()));

    m_dlg->SetRowMemoryBudget(budgetDivisor == 0 ? 0 : everyRow / std::size_t(budgetDivisor));
    test::SearchThroughWindow(*m_dlg, Request());
    // The first rows of the one-thread search, in its order, then the notice as an
    // open-failure row stands: all of it in the first column.
    const test::RecordingSink listed = test::ListedRows(*m_list);
    QVERIFY(!listed.rows.empty());
    const std::string notice = "Search stopped: not enough memory for more rows";
    QCOMPARE(listed.rows.back(), notice);
    QCOMPARE(listed.firstFieldLengths.back(), notice.size());
    QCOMPARE(m_list->GetItemText(m_list->GetItemCount() - 1, 0), notice);
    QCOMPARE(m_list->GetItemText(m_list->GetItemCount() - 1, 1), std::string());
    const std::size_t kept = listed.rows.size() - 1;
    if (budgetDivisor == 0)
        QCOMPARE(kept, std::size_t{0});
    else
        QVERIFY(kept > 0);
    QVERIFY(kept < expected.rows.size());
    for (std::size_t row = 0; row < kept; ++row)
        QCOMPARE(listed.rows[row], expected.rows[row]);
    // As a completed search ends: columns sized, the count told, the window usable.
    QVERIFY(m_list->GetColumnWidth(0) > 0);
    QVERIFY(m_list->GetColumnWidth(2) > 0);
    QCOMPARE(m_list->accessibleDescription(),
             listed.rows.size() == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(listed.rows.size()));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // Without the budget, the next search lists every row.
    m_dlg->SetRowMemoryBudget(std::nullopt);
    test::SearchThroughWindow(*m_dlg, Request());
    const std::string difference = test::FirstDifference(test::ListedRows(*m_list), expected);
    QVERIFY2(difference.empty(), difference.c_str());
}

QTEST_MAIN(SearchThreadsTest)
#include "tst_searchthreads.moc"
