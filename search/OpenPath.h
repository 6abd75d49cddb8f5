#pragma once

#include <string_view>

namespace pelkin {

// openat(startFd, path, flags) for a path of any length, through any number of
// links. A path of PATH_MAX bytes or more is opened in pieces shorter than PATH_MAX,
// each ending at a '/' and each looked up as a folder relative to the one before, so
// no system call receives a path the system would refuse. A piece whose lookup meets
// more links than the system follows in one (ELOOP: a path through links below links,
// as a walk through linked folders collects) is looked up again in heads of a few
// names, and a head that still meets too many, name by name; so only a single name
// whose own links are too many fails with ELOOP. The result is that of looking up
// the whole path, name after name. An empty path names startFd's folder itself.
// Returns the descriptor, or -1 with errno set (ENAMETOOLONG when the path cannot be
// cut so). Holds at most two descriptors of its own at a time, and none when it returns.
int OpenPath(int startFd, std::string_view path, int flags);

}  // namespace pelkin
