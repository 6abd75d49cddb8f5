#include "app/CSearchApp.h"

#include <QFile>
#include <QThreadPool>

#include "app/DesktopMetadata.h"
#include "app/FreedMemory.h"
#include "ui/CSearchDlg.h"
#include "ui/paths/DesktopOpener.h"

namespace pelkin {

CSearchApp::CSearchApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // Ties the windows to the desktop entry: the X window class and the Wayland app id.
    setApplicationName(QString::fromLatin1(kWindowClass));
    setDesktopFileName(QStringLiteral(PELKIN_APP_ID));
    // Qt fills large areas of a window on its global thread pool, in tasks of some 64
    // lines, and the painting thread waits for them. For a dialog, waking a thread a
    // task costs more than the fill: a thread of its own does them all, one after the
    // other. Nothing else of the program uses that pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The heap's settings are the process's: set once, before the first search.
    GiveFreedMemoryBack();
}

CSearchApp::~CSearchApp() = default;

bool CSearchApp::InitInstance()
{
    CSearchDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    connect(&dlg, &CSearchDlg::helpRequested, this, &CSearchApp::OnHelp);
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

void CSearchApp::OnHelp()
{
    OpenWithDesktop(HelpFilePath());
}

std::string CSearchApp::HelpFilePath()
{
    // Linux executables have no extension to replace: the help extension is appended.
    return QFile::encodeName(applicationFilePath()).toStdString() + ".HLP";
}

}  // namespace pelkin
