#pragma once

// Whether the desktop program can reach a window system at all, and which.
namespace pelkin {

enum class DesktopSession {
    None,     // no window system answers
    Default,  // Qt chooses: a platform named in QT_QPA_PLATFORM, or a Wayland display that answers
    X11,      // an X display answers and no Wayland display does: the program starts on X
};

// Looks at the environment and tries the displays it names. Local displays that do
// not answer (a stale socket) count as none: Qt would abort on them, or warn before
// falling back. A display on another host is left for Qt to reach.
DesktopSession FindDesktopSession();

// What the program says, on its error output, when there is no desktop session.
inline constexpr const char* kNoDesktopMessage =
    "Pelkin needs a desktop session (X11 or Wayland). To search without one, use pelkin-find:\n"
    "    pelkin-find [OPTIONS] FIND_TEXT FOLDER\n";

}  // namespace pelkin
