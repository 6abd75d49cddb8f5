// One search through the main window, offscreen, as the user runs it: the find
// text and folder typed in, then OnFind, timed from the call until the rows are
// painted and until the last row is shown (scrolled to and painted), the window
// painting what changed as its event loop would. Prints the
// rows, their text bytes, the times (and how long the window's thread was busy
// during OnFind), the process's peak resident memory, and what stays resident after
// a later search of a few rows and after emptying the list. The tree is read first
// by OnFind, so a cold cache stays cold for it; the search alone (rows counted, no
// window) comes last. bench/window.sh runs it against pelkin-find on the same tree.
//
//   window_bench [-j THREADS] FIND_TEXT FOLDER [LATER_FIND_TEXT]
//
// -j: the threads OnFind searches with (default: the CPUs it may run on; 1 is the
// one-thread search the window used to run).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "app/CSearchApp.h"
#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

namespace {

// A field of /proc/self/status ("VmHWM", "VmRSS") in KiB.
long StatusKib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// User and system time of the process so far, in seconds.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of the calling thread so far, in seconds.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Mib(long kib)
{
    return double(kib) / 1024.0;
}

// Counts the rows and the bytes of their texts, as the list gets them.
class CountingSink : public pelkin::RowSink {
public:
    void AddRow(std::string_view rowText) override
    {
        ++rows;
        bytes += rowText.size();
    }
    long long rows = 0;
    long long bytes = 0;
};

void Type(pelkin::CSearchDlg& dlg, int id, const char* text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)))
        edit->setText(QString::fromLocal8Bit(text));
}

// Counts the paint events of the application's widgets, those of the result list's
// rows apart.
class PaintCount : public QObject {
public:
    explicit PaintCount(const QWidget& rows) : m_rows(rows) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++all;
            rows += watched == &m_rows ? 1 : 0;
        }
        return false;
    }

    int all = 0;
    int rows = 0;

private:
    const QWidget& m_rows;
};

// Lets the window handle what is left for it to do, as its event loop would after
// OnFind returns: turns of the loop until two in a row paint nothing. Only what
// changed is painted, as on screen.
void Settle(const PaintCount& painted)
{
    for (int quiet = 0; quiet < 2;) {
        const int before = painted.all;
        QApplication::processEvents();
        quiet = painted.all == before ? quiet + 1 : 0;
    }
}

// Lets the event loop wait once, as it does when the window has nothing left to do
// (the window gives a search's freed memory back then).
void Idle()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = 0;
    int first = 1;
    if (argc > 2 && std::string_view(argv[1]) == "-j") {
        threads = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first < 2 || threads < 0) {
        std::fprintf(stderr, "usage: window_bench [-j THREADS] FIND_TEXT FOLDER [LATER_FIND_TEXT]\n");
        return 2;
    }
    const char* findText = argv[first];
    const char* folder = argv[first + 1];
    const char* later = argc > first + 2 ? argv[first + 2] : "\x7f\x7f no such text \x7f\x7f";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pelkin::CSearchApp app(argc, argv);  // the program's own application object
    pelkin::CSearchDlg dlg;
    if (!dlg.Create())
        return 1;
    dlg.SetSearchThreads(threads);
    dlg.resize(1000, 700);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    auto* list = qobject_cast<pelkin::CResultList*>(dlg.GetDlgItem(pelkin::IDC_RESULTS));
    PaintCount painted(*list->viewport());
    QApplication::instance()->installEventFilter(&painted);
    Type(dlg, pelkin::IDC_FIND_WHAT, findText);
    Type(dlg, pelkin::IDC_FOLDER, folder);
    Settle(painted);
    Idle();
    const long startKib = StatusKib("VmRSS");

    QElapsedTimer timer;
    const double cpuStart = CpuSeconds();
    const double threadCpuStart = ThreadCpuSeconds();
    timer.start();
    dlg.OnFind();
    const double found = timer.nsecsElapsed() / 1e9;
    const double windowThreadBusy = ThreadCpuSeconds() - threadCpuStart;
    const int rowPaintsBefore = painted.rows;
    Settle(painted);
    const double rowsPainted = timer.nsecsElapsed() / 1e9;
    const bool firstRowsPainted = painted.rows > rowPaintsBefore;
    const int scrolledFrom = list->verticalScrollBar()->value();
    const int rowPaintsBeforeScroll = painted.rows;
    list->scrollToBottom();
    Settle(painted);
    const double lastShown = timer.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuStart;
    const long peakKib = StatusKib("VmHWM");
    const int rows = list->GetItemCount();
    const QRect lastRow = list->visualRect(list->model()->index(rows - 1, 0));
    // Shown: in the list's view, and painted there (after the scroll, when it scrolled).
    const bool scrolled = list->verticalScrollBar()->value() != scrolledFrom;
    const bool lastRowPainted = scrolled ? painted.rows > rowPaintsBeforeScroll : firstRowsPainted;
    const bool lastRowShown = rows == 0 || (list->viewport()->rect().contains(lastRow.center()) && lastRowPainted);

    Idle();
    Type(dlg, pelkin::IDC_FIND_WHAT, later);
    dlg.OnFind();
    Settle(painted);
    Idle();
    const long laterKib = StatusKib("VmRSS");
    const int laterRows = list->GetItemCount();
    Type(dlg, pelkin::IDC_FIND_WHAT, "");
    dlg.OnFind();
    Settle(painted);
    Idle();
    const long emptiedKib = StatusKib("VmRSS");

    // The bytes of the rows, counted by the same search outside the window.
    pelkin::SearchRequest request;
    request.findText = findText;
    request.folder = folder;
    request.pattern = "*.*";
    CountingSink counted;
    QElapsedTimer engineTimer;
    const double engineCpuStart = CpuSeconds();
    engineTimer.start();
    pelkin::RunParallelSearch(request, counted, {},
                              {.threads = threads > 0 ? threads : pelkin::RunnableCpuCount()});
    const double engineOnly = engineTimer.nsecsElapsed() / 1e9;
    const double engineCpu = CpuSeconds() - engineCpuStart;

    const double textMib = double(counted.bytes) / (1024.0 * 1024.0);
    const double perRowMib = 64.0 * double(rows) / (1024.0 * 1024.0);
    std::printf("threads: %d\n", threads > 0 ? threads : pelkin::RunnableCpuCount());
    std::printf("rows: %d\n", rows);
    std::printf("rows counted by the search alone: %lld%s\n", counted.rows, counted.rows == rows ? "" : " (DIFFERENT)");
    std::printf("row text: %.1f MiB\n", textMib);
    std::printf("search alone, rows counted: %.3f s\n", engineOnly);
    std::printf("search alone, processor time: %.3f s\n", engineCpu);
    std::printf("OnFind: %.3f s\n", found);
    std::printf("OnFind, the window's thread busy: %.3f s\n", windowThreadBusy);
    std::printf("to the rows painted: %.3f s%s\n", rowsPainted, rows == 0 || firstRowsPainted ? "" : " (ROWS NOT PAINTED)");
    std::printf("to the last row shown: %.3f s%s\n", lastShown, lastRowShown ? "" : " (LAST ROW NOT SHOWN)");
    std::printf("to the last row shown, processor time: %.3f s\n", cpu);
    std::printf("resident before: %.1f MiB\n", Mib(startKib));
    std::printf("peak resident: %.1f MiB\n", Mib(peakKib));
    std::printf("peak target: %.1f MiB\n", textMib + perRowMib + 64.0);
    std::printf("after a later search of %d rows: %.1f MiB more than before\n", laterRows, Mib(laterKib - startKib));
    std::printf("after emptying: %.1f MiB more than before\n", Mib(emptiedKib - startKib));
    std::printf("free in the heap, not given back: %.1f MiB\n", double(mallinfo2().fordblks) / (1024.0 * 1024.0));
    return 0;
}
