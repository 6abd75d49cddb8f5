#pragma once

// Whether the desktop program can reach a window system at all.
namespace pelkin {

// True when Qt has a platform to use: one named explicitly, a Wayland display, or
// an X11 display that answers (a local one that does not would make Qt abort).
bool HasDesktopSession();

// What the program says, on its error output, when there is no desktop session.
inline constexpr const char* kNoDesktopMessage =
    "Pelkin needs a desktop session (X11 or Wayland). To search without one, use pelkin-find:\n"
    "    pelkin-find [OPTIONS] FIND_TEXT FOLDER\n";

}  // namespace pelkin
