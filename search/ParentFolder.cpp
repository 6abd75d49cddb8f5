/*
 * Pairs one open descriptor with the path text it was reached by, and the two change only
 * together. Resolve and HoldFolder open the next folder through Reach while the old descriptor is
 * still there to start from, and replace it only afterwards.
 */
#include "search/ParentFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "search/OpenPath.h"

namespace pelkin {

ParentFolder::ParentFolder() = default;

ParentFolder::~ParentFolder()
{
    Close();
}

void ParentFolder::Close()
{
    if (m_fd >= 0) {
        // Resolve closes after a failed lookup and its caller reads errno, so close must not
        // overwrite it.
        const int saved = errno;
        close(m_fd);
        errno = saved;
    }
    m_fd = -1;
    m_strFolder.clear();
}

void ParentFolder::Hold(std::string_view folder, int fd)
{
    Close();
    m_fd = fd;
    m_strFolder.assign(folder);
}

int ParentFolder::Reach(std::string_view folder, int flags) const
{
    // With "a/b/" held, "a/b/c/" is opened as "c/"; the final '/' keeps "a/bc/" from matching. The
    // held folder itself leaves an empty path, which OpenPath opens anew.
    if (m_fd >= 0 && folder.starts_with(m_strFolder))
        return OpenPath(m_fd, folder.substr(m_strFolder.size()), flags);
    return OpenPath(AT_FDCWD, folder, flags);
}

const char* ParentFolder::Resolve(const char* path, int& folderFd)
{
    folderFd = AT_FDCWD;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr || slash[1] == '\0')
        return path;
    if (std::strlen(slash + 1) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return path;
    }
    // The folder keeps its last '/', so that "/" stays the root.
    const std::string_view folder(path, static_cast<std::size_t>(slash - path) + 1);
    if (m_fd < 0 || folder != m_strFolder) {
        const int fd = Reach(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            Close();
            return path;
        }
        Hold(folder, fd);
    }
    folderFd = m_fd;
    return slash + 1;
}

int ParentFolder::HoldFolder(std::string_view folder)
{
    const int fd = Reach(folder, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    Hold(folder, fd);
    return fd;
}

}  // namespace pelkin
