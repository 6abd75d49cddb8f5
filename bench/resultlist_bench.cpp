// Appends a million realistic rows to the result list, one AddRow at a time (and
// one AddFileRow at a time, as the search run hands them over, with the path's
// length), and prints the time per row against a plain vector of strings measured the same
// way, the time of sizing every column over all rows against the appending, the
// memory per row against the rows' text bytes, and how long scrolling and
// selecting take on the full list.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/ResourceIds.h"
#include "ui/CResultList.h"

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

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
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

    // Comparing AddRow with the plain append is only fair when both write to
    // memory in the same state. Freed memory stays mapped (no trimming, no
    // mmap'ed chunks), a throw-away round of each side faults its pages in, and
    // then the two sides take turns for ROUNDS rounds, the best round of each
    // counting: neither pays page faults the other is spared, and a noisy
    // round on either side does not decide the ratio. The fresh-heap figures
    // (pages handed back to the system before each side's first round) come
    // first, with the memory per row; they are shown, not compared.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    constexpr int ROUNDS = 5;

    malloc_trim(0);
    const double plainCold = PlainAppendSeconds(rows);
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    const double listCold = ListAppendSeconds(list, rows);
    const double announceCold = Seconds([&] { list.FlushPendingRows(); });
    const double autoSizeCold = Seconds([&] { list.AutoSizeColumns(-1); });
    const double bytesPerRow = double(HeapInUse() - before) / double(count);
    const double autoSizeAgain = Seconds([&] { list.AutoSizeColumns(-1); });
    const int widths[3] = {list.GetColumnWidth(0), list.GetColumnWidth(1), list.GetColumnWidth(2)};
    list.DeleteAllItems();

    PlainAppendSeconds(rows);  // throw-away rounds: every page both sides use is now mapped
    ListAppendSeconds(list, rows);
    list.DeleteAllItems();
    double plainBest = 1e9, listBest = 1e9, fileRowBest = 1e9, announceBest = 1e9, autoSizeBest = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        plainBest = std::min(plainBest, PlainAppendSeconds(rows));
        fileRowBest = std::min(fileRowBest, ListFileRowSeconds(list, rows));
        list.DeleteAllItems();
        listBest = std::min(listBest, ListAppendSeconds(list, rows));
        announceBest = std::min(announceBest, Seconds([&] { list.FlushPendingRows(); }));
        autoSizeBest = std::min(autoSizeBest, Seconds([&] { list.AutoSizeColumns(-1); }));
        if (round + 1 < ROUNDS)
            list.DeleteAllItems();
    }
    const bool sameWidths = widths[0] == list.GetColumnWidth(0) && widths[1] == list.GetColumnWidth(1) &&
                            widths[2] == list.GetColumnWidth(2);

    const double n = double(count);
    const double ns = 1e9 / n;
    std::printf("rows                         %zu (text %.1f bytes a row, 1 to %u rows a file)\n", count, textPerRow,
                maxRowsPerFile);
    std::printf("pre-faulted, best of %d rounds each, taking turns:\n", ROUNDS);
    std::printf("  plain vector<string> append  %6.1f ns a row\n", plainBest * ns);
    std::printf("  CResultList::AddRow          %6.1f ns a row\n", listBest * ns);
    std::printf("  AddRow / plain append        %6.2fx\n", listBest / plainBest);
    std::printf("  CResultList::AddFileRow      %6.1f ns a row = %.2fx plain append\n", fileRowBest * ns,
                fileRowBest / plainBest);
    std::printf("  AutoSizeColumns(-1), all     %6.1f ms = %.2fx all the AddRows (%.1f ms)\n", autoSizeBest * 1e3,
                autoSizeBest / listBest, listBest * 1e3);
    std::printf("  announcing rows to the view  %6.1f ms (otherwise on the next turn of the event loop)\n",
                announceBest * 1e3);
    std::printf("fresh heap, first round of each:\n");
    std::printf("  plain vector<string> append  %6.1f ns a row\n", plainCold * ns);
    std::printf("  CResultList::AddRow          %6.1f ns a row\n", listCold * ns);
    std::printf("  AutoSizeColumns(-1), all     %6.1f ms (announcing: %.1f ms)\n", autoSizeCold * 1e3,
                announceCold * 1e3);
    std::printf("  AutoSizeColumns(-1), again   %6.3f ms (widths %d %d %d%s)\n", autoSizeAgain * 1e3, widths[0],
                widths[1], widths[2], sameWidths ? "" : ", NOT THE SAME IN LATER ROUNDS");
    std::printf("memory                       %.1f bytes a row = text + %.1f bytes\n", bytesPerRow,
                bytesPerRow - textPerRow);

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
