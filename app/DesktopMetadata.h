#pragma once

#include <string>
#include <string_view>

// The files by which a Linux desktop knows Pelkin, written from the version
// strings and the maker's details so that they always agree with the program.
namespace pelkin {

// The desktop entry (freedesktop.org Desktop Entry) for the application id.
std::string DesktopEntry(std::string_view appId);

// The AppStream component metadata for the application id.
std::string AppStreamMetadata(std::string_view appId);

}  // namespace pelkin
