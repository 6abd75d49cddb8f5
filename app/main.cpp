// Pelkin's desktop program: starts the application object, which runs the main window.
#include <cstdio>

#include "app/CSearchApp.h"
#include "app/DesktopSession.h"

int main(int argc, char** argv)
{
    const pelkin::DesktopSession session = pelkin::FindDesktopSession();
    if (session == pelkin::DesktopSession::None) {
        std::fputs(pelkin::kNoDesktopMessage, stderr);
        return 1;
    }
    // Command-line arguments change nothing: Qt sees only the program's name, and
    // the X platform when X is what answers (Qt would try a stale Wayland display first).
    char programName[] = "pelkin";
    char platformOption[] = "-platform";
    char x11Platform[] = "xcb";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, platformOption, x11Platform, nullptr};
    int qtArgc = session == pelkin::DesktopSession::X11 ? 3 : 1;
    qtArgv[qtArgc] = nullptr;
    pelkin::CSearchApp app(qtArgc, qtArgv);
    app.InitInstance();
    return 0;
}
