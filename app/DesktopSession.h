#pragma once

#include <set>
#include <string>

// Whether the desktop program can reach a window system at all, and which: decided
// before Qt is started, because Qt aborts the program when no platform starts.
namespace pelkin {

// The names of the Qt platforms whose plugins are installed where Qt looks for them
// ("xcb", "wayland", "offscreen", ...), read from the plugins' metadata without
// loading them.
std::set<std::string> InstalledPlatforms();

// The platforms to try, in order, as Qt's -platform option takes them ("wayland;xcb"):
// those that are installed and can start here. Wayland and X count only when a local
// display of theirs answers (a stale socket counts as none; a display on another host
// is left for Qt to reach). Without QT_QPA_PLATFORM the candidates are Wayland, then
// X; with it, the platforms it names. Empty when none can start.
std::string FindPlatforms(const std::set<std::string>& installed);

// What the program says, on its error output, when no platform can start: that there is
// no desktop session, with a hint when a Wayland display answers but Qt's Wayland
// platform is not installed; and first, the platforms QT_QPA_PLATFORM names that are
// not installed, alone when a desktop session answers (their names are what is wrong).
std::string NoDesktopMessage(const std::set<std::string>& installed);

// While the application object is being made: a platform that fails to start after all
// (an X server that refuses the program, say) ends the program with exit status 1 and
// the no-desktop message, where Qt would abort. Off again once the application stands.
void ExitOnPlatformFailure(bool on);

// The first line of that message.
inline constexpr const char* kNoDesktopMessage =
    "Pelkin needs a desktop session (X11 or Wayland). To search without one, use pelkin-find:\n"
    "    pelkin-find [OPTIONS] FIND_TEXT FOLDER\n";

}  // namespace pelkin
