// Ctrl+C of every row of a full result list: prints the copied text's size, the time
// the copy took and the memory it took at its peak and keeps afterwards (resident, beyond the list),
// each against the text's size. With a display (QT_QPA_PLATFORM=xcb) and xclip
// installed, it then has xclip read the clipboard, as a program pasting does, and
// prints the peak of that too.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/results/CResultList.h"

namespace {

long StatusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, name.size(), name) == 0)
            return std::strtol(line.c_str() + name.size(), nullptr, 10);
    }
    return -1;
}

// The peak resident size starts again from what is resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double MiB(long kib)
{
    return double(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 2'000'000;
    pelkin::CResultList list;
    list.SetColumns("File Name\001Line Number\001Line");
    std::size_t textBytes = 0;
    std::string row;
    for (long i = 0; i < rows; ++i) {
        row = "/home/dev/src/project/module" + std::to_string(i % 977) + "/file" + std::to_string(i % 10007) +
              ".cpp\001" + std::to_string(i % 5000 + 1) + "\001    return findTheNeedle(haystack, " +
              std::to_string(i) + "); // a line of source with the needle in it\n";
        list.AddFileRow(row, row.find('\001'));
        textBytes += row.size();
    }
    list.resize(800, 600);
    list.show();
    list.FlushPendingRows();
    list.selectAll();
    QCoreApplication::processEvents();

    const long before = StatusKib("VmRSS");
    ResetPeak();
    QElapsedTimer copying;
    copying.start();
    QTest::keySequence(&list, QKeySequence::Copy);
    const double seconds = double(copying.nsecsElapsed()) / 1e9;
    const long peak = StatusKib("VmHWM");
    const long kept = StatusKib("VmRSS");
    const double copied = double(QGuiApplication::clipboard()->text().toUtf8().size()) / 1048576.0;
    std::printf("rows %ld, row text %.1f MiB, copied text %.1f MiB\n", rows, double(textBytes) / 1048576.0, copied);
    std::printf("copy: %.3f s, peak %+.1f MiB (%.2f x the copied text), kept %+.1f MiB (%.2f x)\n", seconds,
                MiB(peak - before), MiB(peak - before) / copied, MiB(kept - before), MiB(kept - before) / copied);

    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        ResetPeak();
        QProcess paste;
        paste.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xclip -o -selection clipboard -t UTF8_STRING | wc -c")});
        while (!paste.waitForFinished(10))
            QCoreApplication::processEvents();
        std::printf("pasted by xclip: %s bytes; peak while it read %+.1f MiB, kept %+.1f MiB\n",
                    paste.readAllStandardOutput().trimmed().constData(), MiB(StatusKib("VmHWM") - before),
                    MiB(StatusKib("VmRSS") - before));
    }
    return 0;
}
