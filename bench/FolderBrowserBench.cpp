// Prints how long the folder browser takes to open over a wide and a deep tree.
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "ui/folders/FolderBrowserDialog.h"
#include "ui/folders/FolderTreeModel.h"

using namespace pelkin;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The clock starts before the dialog is built and is read after one round of event handling, so
// building, showing and selecting all count. The dialog is destroyed only after the printing, so
// taking it down does not.
void OpenAndTime(const char* what, const std::string& root, const std::string& select)
{
    const auto start = std::chrono::steady_clock::now();
    FolderBrowserOptions info;
    info.root = root;
    FolderBrowserDialog browser(info);
    browser.show();
    if (!select.empty())
        browser.SetSelection(select);
    QCoreApplication::processEvents();
    std::printf("%-44s %8.1f ms (%d rows at the top)\n", what, Milliseconds(start),
                browser.Model()->rowCount(browser.Tree()->rootIndex()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform as it is made; it replaces a
    // value from the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();

    const std::string wide = root + "/wide";
    ::mkdir(wide.c_str(), 0700);
    constexpr int kWide = 20000;
    for (int i = 0; i < kWide; ++i) {
        const std::string folder = wide + "/folder" + std::to_string(i);
        ::mkdir(folder.c_str(), 0700);
        ::mkdir((folder + "/inner").c_str(), 0700);
    }
    std::string deep = root + "/deep";
    ::mkdir(deep.c_str(), 0700);
    // Each pass adds "/d" and makes that folder, parent before child, so `deep` ends as the path
    // of the innermost one, 400 characters longer than "/deep", for the last call to preselect.
    for (int i = 0; i < 200; ++i) {
        deep += "/d";
        ::mkdir(deep.c_str(), 0700);
    }

    OpenAndTime("whole file system, nothing selected", "", "");
    OpenAndTime("20000 subfolders with one each, at the root", wide, "");
    // The name is that of index kWide - 1: change kWide and this path and the labels must follow.
    OpenAndTime("20000 subfolders, the last one preselected", wide, wide + "/folder19999");
    OpenAndTime("a folder 200 levels down preselected", root, deep);
    return 0;
}
