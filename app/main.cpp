// Pelkin's desktop program: starts the application object, which runs the main window.
#include <cstdio>

#include "app/CSearchApp.h"
#include "app/DesktopSession.h"

int main(int argc, char** argv)
{
    if (!pelkin::HasDesktopSession()) {
        std::fputs(pelkin::kNoDesktopMessage, stderr);
        return 1;
    }
    // Command-line arguments change nothing: Qt sees only the program's name.
    char programName[] = "pelkin";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    int qtArgc = 1;
    pelkin::CSearchApp app(qtArgc, qtArgv);
    app.InitInstance();
    return 0;
}
