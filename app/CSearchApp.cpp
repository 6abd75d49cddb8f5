#include "app/CSearchApp.h"

#include <QFile>

#include "app/DesktopMetadata.h"
#include "ui/CSearchDlg.h"
#include "ui/DesktopOpener.h"

namespace pelkin {

CSearchApp::CSearchApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // Ties the windows to the desktop entry: the X window class and the Wayland app id.
    setApplicationName(QString::fromLatin1(kWindowClass));
    setDesktopFileName(QStringLiteral(PELKIN_APP_ID));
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
