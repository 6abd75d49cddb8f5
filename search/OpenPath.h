#pragma once

#include <string_view>

namespace pelkin {

// openat(startFd, path, flags) for a path of any length. A path of PATH_MAX bytes or
// more is opened in pieces shorter than PATH_MAX, each ending at a '/' and each
// looked up as a folder relative to the one before, so no system call receives a
// path the system would refuse; the result is that of looking up the whole path.
// An empty path names startFd's folder itself. Returns the descriptor, or -1 with
// errno set (ENAMETOOLONG when the path cannot be cut so). Holds at most two
// descriptors of its own at a time, and none when it returns.
int OpenPath(int startFd, std::string_view path, int flags);

}  // namespace pelkin
