#include "search/OpenPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelkin {

namespace {

// Names looked up together once a lookup of a whole piece met too many links: few
// enough that links to folders, even a chain of them, stay well within the system's
// limit of links followed in one lookup.
constexpr int NAMES_PER_LOOKUP = 8;

int OpenOnce(int fd, const std::string& path, int flags)
{
    int opened = -1;
    do {
        // An empty path, as is left when a long path is cut at its final '/', becomes "." because
        // openat refuses an empty one.
        opened = openat(fd, path.empty() ? "." : path.c_str(), flags);
    } while (opened < 0 && errno == EINTR);
    return opened;
}

// Closes a descriptor of our own without changing errno.
void CloseOwn(int fd, int startFd)
{
    if (fd == startFd)
        return;
    const int saved = errno;
    close(fd);
    errno = saved;
}

// The length of the head of `path` holding its first `names` names (its '/'
// included), or the whole path when it holds no more.
std::size_t HeadOfNames(std::string_view path, int names)
{
    std::size_t at = 0;
    for (int i = 0; i < names; ++i) {
        const std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos)
            return path.size();
        at = path.find_first_not_of('/', slash);  // "a//b" names two folders
        if (at == std::string_view::npos)
            return path.size();
    }
    return at;
}

// The longest head of `path` shorter than PATH_MAX that ends at a '/', or the whole
// path when it is shorter; npos when no such head exists.
std::size_t HeadWithinPathMax(std::string_view path)
{
    if (path.size() < PATH_MAX)
        return path.size();
    const std::size_t cut = path.rfind('/', PATH_MAX - 2);
    return cut == std::string_view::npos ? cut : cut + 1;
}

}  // namespace

int OpenPath(int startFd, std::string_view path, int flags)
{
    int at = startFd;
    int names = 0;   // 0: heads as long as the system takes; else heads of this many names
    int single = 0;  // names still to look up one at a time
    std::string piece;
    for (;;) {
        std::size_t cut = single > 0 ? HeadOfNames(path, 1) : names > 0 ? HeadOfNames(path, names) : PATH_MAX;
        if (cut >= PATH_MAX)
            cut = HeadWithinPathMax(path);  // also a few names, when runs of '/' make them long
        if (cut == std::string_view::npos) {
            CloseOwn(at, startFd);
            errno = ENAMETOOLONG;
            return -1;
        }
        const bool last = cut == path.size();
        piece.assign(path.substr(0, cut));
        const int next = OpenOnce(at, piece, last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Too many links in one lookup: the same head again in shorter ones, down to
        // one name (whose own links the system then follows as for any name).
        if (next < 0 && errno == ELOOP && HeadOfNames(piece, 1) < piece.size()) {
            if (names == 0) {
                names = NAMES_PER_LOOKUP;
                continue;
            }
            if (single == 0) {
                single = NAMES_PER_LOOKUP;
                continue;
            }
        }
        if (single > 0)
            --single;
        CloseOwn(at, startFd);
        if (next < 0 || last)
            return next;
        at = next;
        path.remove_prefix(cut);
    }
}

}  // namespace pelkin
