// Pelkin's desktop program: starts the application object, which runs the main window.
#include <cstdio>
#include <string>

#include "app/CSearchApp.h"
#include "app/DesktopSession.h"

int main(int argc, char** argv)
{
    const std::set<std::string> installed = pelkin::InstalledPlatforms();
    std::string platforms = pelkin::FindPlatforms(installed);
    if (platforms.empty()) {
        std::fputs(pelkin::NoDesktopMessage(installed).c_str(), stderr);
        return 1;
    }
    // Command-line arguments change nothing: Qt sees only the program's name and the
    // platforms that can start, in order (Qt would try a stale Wayland display first).
    char programName[] = "pelkin";
    char platformOption[] = "-platform";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, platformOption, platforms.data(), nullptr};
    int qtArgc = 3;
    pelkin::ExitOnPlatformFailure(true);
    pelkin::CSearchApp app(qtArgc, qtArgv);
    pelkin::ExitOnPlatformFailure(false);
    app.InitInstance();
    return 0;
}
