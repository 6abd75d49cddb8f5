/*
 * Opens a path relative to a folder descriptor, going through intermediate folders when the path
 * is too long for one call and closing each once the next is open or has failed.
 */
#include "search/OpenPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelkin {

namespace {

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

}  // namespace

int OpenPath(int startFd, std::string_view path, int flags)
{
    int at = startFd;
    std::string piece;
    while (path.size() >= PATH_MAX) {
        // The longest head shorter than PATH_MAX that ends at a '/'.
        const std::size_t cut = path.rfind('/', PATH_MAX - 2);
        // With a PATH_MAX of 4096 the cut is at most 4094, so the piece has at most 4095 bytes
        // before its NUL.
        if (cut == std::string_view::npos) {
            CloseOwn(at, startFd);
            errno = ENAMETOOLONG;
            return -1;
        }
        piece.assign(path.substr(0, cut + 1));
        const int next = OpenOnce(at, piece, O_PATH | O_DIRECTORY | O_CLOEXEC);
        CloseOwn(at, startFd);
        if (next < 0)
            return -1;
        at = next;
        path.remove_prefix(cut + 1);
    }
    piece.assign(path);
    const int opened = OpenOnce(at, piece, flags);
    CloseOwn(at, startFd);
    return opened;
}

}  // namespace pelkin
