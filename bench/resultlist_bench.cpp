// Appends a million realistic rows to the result list, one AddRow at a time (and
// one AddFileRow at a time, as the search run hands them over, with the path's
// length), and prints the time per row against a plain vector of strings measured
// the same way, the time of sizing every column over all rows against the
// appending (right after it, and once every row must be looked at again), the
// resident memory per row against the rows' text bytes and after emptying the
// list, and how long scrolling and selecting take on the full list.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

namespace {

// All row texts back to back, with their starts: made before anything is timed.
struct RowTexts {
    std::string bytes;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> pathLengths;
    std::size_t Count() const { return starts.size() - 1; }
    std::string_view Row(std::size_t i) const { return {bytes.data() + starts[i], starts[i + 1] - starts[i]}; }
};

std::string RandomWord(std::mt19937& random, std::size_t length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz_0123456789ABCDEFGHIJ";
    std::string word;
    for (std::size_t i = 0; i < length; ++i)
        word.push_back(letters[random() % (sizeof letters - 1)]);
    return word;
}

std::string MakePath(std::mt19937& random)
{
    const std::size_t length = 40 + random() % 41;  // 40..80 bytes
    std::string path = "/home/dev/src";
    while (path.size() + 8 < length)
    {
        path.push_back('/');
        path += RandomWord(random, 3 + random() % 8);
    }
    path.push_back('/');
    while (path.size() + 4 < length)
        path.push_back(static_cast<char>('a' + random() % 26));
    path.resize(length - 4);
    path.append(".cpp");
    return path;
}

std::string MakeLine(std::mt19937& random)
{
    static const char* const tokens[] = {"int ", "return ", "auto ", "x", "value", " = ", "; ", "(", ")", "{ ", "} ",
                                         "std::string ", "if ", "for ", "->", "count", "++", " + ", "0", "\"text\"", ", "};
    const std::size_t length = 20 + random() % 181;  // 20..200 bytes, line feed included
    std::string line = random() % 4 == 0 ? "\t\t" : "    ";
    while (line.size() + 1 < length)
        line += tokens[random() % std::size(tokens)];
    line.resize(length - 1);
    line.push_back('\n');
    return line;
}

// Rows as a search makes them: each file gives 1 to `maxRowsPerFile` matching
// lines in a row, with rising line numbers.
RowTexts MakeRows(std::size_t count, unsigned maxRowsPerFile)
{
    std::mt19937 random(20240601);
    RowTexts rows;
    rows.bytes.reserve(count * 180);
    rows.starts.reserve(count + 1);
    std::string path;
    unsigned rowsLeftInFile = 0;
    unsigned lineNumber = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (rowsLeftInFile == 0) {
            path = MakePath(random);
            rowsLeftInFile = 1 + random() % maxRowsPerFile;
            lineNumber = 0;
        }
        --rowsLeftInFile;
        lineNumber += 1 + random() % 200;
        rows.starts.push_back(rows.bytes.size());
        rows.pathLengths.push_back(path.size());
        rows.bytes += path;
        rows.bytes.push_back('\x01');
        rows.bytes += std::to_string(lineNumber);
        rows.bytes.push_back('\x01');
        rows.bytes += MakeLine(random);
    }
    rows.starts.push_back(rows.bytes.size());
    return rows;
}

// Appends every row to a plain vector of strings, the yardstick for AddRow.
double PlainAppendSeconds(const RowTexts& rows)
{
    QElapsedTimer timer;
    std::vector<std::string> plain;
    timer.start();
    for (std::size_t i = 0; i < rows.Count(); ++i)
        plain.emplace_back(rows.Row(i));
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (plain.size() != rows.Count())
        std::abort();
    return seconds;
}

double ListAppendSeconds(pelkin::CResultList& list, const RowTexts& rows)
{
    pelkin::RowSink& sink = list;
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < rows.Count(); ++i)
        sink.AddRow(rows.Row(i));
    return timer.nsecsElapsed() / 1e9;
}

// The way the search run hands rows over: with the length of each row's path.
double ListFileRowSeconds(pelkin::CResultList& list, const RowTexts& rows)
{
    pelkin::RowSink& sink = list;
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < rows.Count(); ++i)
        sink.AddFileRow(rows.Row(i), rows.pathLengths[i]);
    return timer.nsecsElapsed() / 1e9;
}

template <typename Action>
double Seconds(Action action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e9;
}

// Resident memory of the process, in bytes.
std::size_t Resident()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// One row of the table: a name and the best and worst of the rounds.
void PrintSpread(const char* name, const std::vector<double>& values, double scale, const char* unit)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %-30s %8.1f %s (worst round %.1f)\n", name, *low * scale, unit, *high * scale);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments: the number of rows, and the most rows one file gives (1: a new path every row).
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const unsigned maxRowsPerFile = argc > 2 ? unsigned(std::max(1ul, std::strtoul(argv[2], nullptr, 10))) : 8;

    const RowTexts rows = MakeRows(count, maxRowsPerFile);
    const double textPerRow = double(rows.bytes.size()) / double(count);

    pelkin::CResultList list;
    list.resize(1000, 700);
    list.SetColumns(pelkin::IDS_RESULT_COLUMNS);
    list.show();
    list.AutoSizeColumns(-1);
    QApplication::processEvents();

    // Both sides write to fresh memory, as a search does after the list was
    // emptied: the heap's free pages go back to the system before each side's
    // turn (the list gives its own back when emptied), so each pays the page
    // faults of its memory. The sides take turns for ROUNDS rounds; the best
    // round of each counts, so that a noisy round on either side does not
    // decide the ratio.
    constexpr int ROUNDS = 5;
    std::vector<double> plain, addRow, fileRow, announce, autoSize, fileAutoSize;
    std::size_t residentPerRow = 0, residentLeft = 0;
    int widths[3] = {};
    bool sameWidths = true;
    for (int round = 0; round < ROUNDS; ++round) {
        malloc_trim(0);
        plain.push_back(PlainAppendSeconds(rows));

        malloc_trim(0);
        const std::size_t before = Resident();
        addRow.push_back(ListAppendSeconds(list, rows));
        announce.push_back(Seconds([&] { list.FlushPendingRows(); }));
        autoSize.push_back(Seconds([&] { list.AutoSizeColumns(-1); }));
        residentPerRow = (Resident() - before) / count;
        const int got[3] = {list.GetColumnWidth(0), list.GetColumnWidth(1), list.GetColumnWidth(2)};
        if (round == 0)
            std::copy(std::begin(got), std::end(got), widths);
        sameWidths = sameWidths && std::equal(std::begin(got), std::end(got), widths);
        list.DeleteAllItems();
        malloc_trim(0);
        residentLeft = Resident() - std::min(Resident(), before);

        fileRow.push_back(ListFileRowSeconds(list, rows));
        list.FlushPendingRows();
        fileAutoSize.push_back(Seconds([&] { list.AutoSizeColumns(-1); }));
        sameWidths = sameWidths && list.GetColumnWidth(0) == widths[0] && list.GetColumnWidth(1) == widths[1] &&
                     list.GetColumnWidth(2) == widths[2];
        if (round + 1 < ROUNDS)
            list.DeleteAllItems();
    }
    const double best = *std::min_element(plain.begin(), plain.end());
    const double bestAddRow = *std::min_element(addRow.begin(), addRow.end());
    const double bestFileRow = *std::min_element(fileRow.begin(), fileRow.end());
    const double bestAutoSize = *std::min_element(autoSize.begin(), autoSize.end());
    const double bestFileAutoSize = *std::min_element(fileAutoSize.begin(), fileAutoSize.end());

    const double ns = 1e9 / double(count);
    std::printf("rows                              %zu (text %.1f bytes a row, 1 to %u rows a file)\n", count, textPerRow,
                maxRowsPerFile);
    std::printf("fresh memory, best of %d rounds each, taking turns:\n", ROUNDS);
    PrintSpread("plain vector<string> append", plain, ns, "ns a row");
    PrintSpread("CResultList::AddRow", addRow, ns, "ns a row");
    PrintSpread("CResultList::AddFileRow", fileRow, ns, "ns a row");
    PrintSpread("announcing rows to the view", announce, 1e3, "ms");
    PrintSpread("AutoSizeColumns(-1) after AddRow", autoSize, 1e3, "ms");
    PrintSpread("AutoSizeColumns(-1), file rows", fileAutoSize, 1e3, "ms");
    std::printf("  AddRow / plain append             %.2fx (target at most 3)\n", bestAddRow / best);
    std::printf("  AddFileRow / plain append         %.2fx\n", bestFileRow / best);
    std::printf("  AutoSizeColumns / the appending   %.2fx after AddRow, %.2fx after AddFileRow (target at most 1)\n",
                bestAutoSize / bestAddRow, bestFileAutoSize / bestFileRow);
    std::printf("  widths                            %d %d %d%s\n", widths[0], widths[1], widths[2],
                sameWidths ? "" : ", NOT THE SAME IN EVERY ROUND");
    std::printf("memory (resident, rows shown)       %zu bytes a row = text %+.1f bytes (target at most text + 48)\n",
                residentPerRow, double(residentPerRow) - textPerRow);
    std::printf("resident after DeleteAllItems       %.1f MiB more than before the rows\n",
                double(residentLeft) / (1024.0 * 1024.0));

    // New columns make every stored row be looked at again, from memory, when the widths are asked for.
    std::vector<double> again;
    for (int round = 0; round < ROUNDS; ++round) {
        list.SetColumns(pelkin::IDS_RESULT_COLUMNS);
        again.push_back(Seconds([&] { list.AutoSizeColumns(-1); }));
    }
    const double bestAgain = *std::min_element(again.begin(), again.end());
    PrintSpread("AutoSizeColumns(-1), new columns", again, 1e3, "ms");
    std::printf("  every row looked at again         %.2fx the appending%s\n", bestAgain / bestFileRow,
                list.GetColumnWidth(0) == widths[0] && list.GetColumnWidth(1) == widths[1] &&
                        list.GetColumnWidth(2) == widths[2]
                    ? ""
                    : ", NOT THE SAME WIDTHS");

    QApplication::processEvents();
    const double paint = Seconds([&] { list.viewport()->repaint(); });
    const double toBottom = Seconds([&] {
        list.scrollToBottom();
        list.viewport()->repaint();
    });
    const double middle = Seconds([&] {
        list.verticalScrollBar()->setValue(int(count / 2));
        list.viewport()->repaint();
    });
    const double click = Seconds([&] {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, 40));
        list.viewport()->repaint();
    });
    const double selectAll = Seconds([&] {
        list.selectAll();
        list.viewport()->repaint();
    });
    const double pageDown = Seconds([&] {
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(&list, Qt::Key_PageDown);
            list.viewport()->repaint();
        }
    });
    const double clear = Seconds([&] { list.DeleteAllItems(); });

    std::printf("repaint                      %.2f ms\n", paint * 1e3);
    std::printf("scroll to bottom + repaint   %.2f ms\n", toBottom * 1e3);
    std::printf("scroll to middle + repaint   %.2f ms\n", middle * 1e3);
    std::printf("click a row + repaint        %.2f ms\n", click * 1e3);
    std::printf("select all + repaint         %.2f ms\n", selectAll * 1e3);
    std::printf("10 x Page Down + repaint     %.2f ms\n", pageDown * 1e3);
    std::printf("DeleteAllItems               %.2f ms\n", clear * 1e3);
    return 0;
}
