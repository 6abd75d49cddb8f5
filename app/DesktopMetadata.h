#pragma once

#include <string>
#include <string_view>

// The files by which a Linux desktop knows Pelkin, written from the version
// strings and the maker's details so that they always agree with the program.
namespace pelkin {

// The class by which the window system knows the program's windows (WM_CLASS); the
// desktop entry names it, so that a shell ties the windows to their launcher.
inline constexpr const char* kWindowClass = "Pelkin";

// The desktop entry (freedesktop.org Desktop Entry) for the application id.
std::string DesktopEntry(std::string_view appId);

// The AppStream component metadata for the application id.
std::string AppStreamMetadata(std::string_view appId);

}  // namespace pelkin
