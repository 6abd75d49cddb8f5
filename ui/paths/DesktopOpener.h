#pragma once

#include <string_view>

#include <QUrl>

// Hands files to the desktop's opener, which starts the program associated with
// their type; no shell is involved.
namespace pelkin {

// A file URL for a path given as bytes: every byte survives, also when the path
// is not valid UTF-8. A relative path names the file below the current folder,
// as the process itself would open it (the opener runs elsewhere).
QUrl LocalFileUrl(std::string_view pathBytes);

// Opens the file with the desktop's default program for its type. Whether that
// works is not reported: a missing file simply does not open.
void OpenWithDesktop(std::string_view pathBytes);

}  // namespace pelkin
