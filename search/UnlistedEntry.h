#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pelkin {

// A folder that could not be listed, carried in walk order among the files a parallel
// search collects, as an entry that no file's path can be: the folder's path, a NUL
// and the errno in decimal (flagged not regular, so that nothing opens it).
std::string UnlistedEntry(std::string_view path, int error);

// The folder's path and errno when `entry` is such an entry.
std::optional<std::pair<std::string_view, int>> ParseUnlistedEntry(std::string_view entry);

}  // namespace pelkin
