#include "search/ParentFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace pelkin {

CParentFolder::CParentFolder() = default;

CParentFolder::~CParentFolder()
{
    Close();
}

void CParentFolder::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_strFolder.clear();
}

const char* CParentFolder::Resolve(const char* path, int& folderFd)
{
    folderFd = AT_FDCWD;
    // A path the system would refuse as too long keeps being refused.
    if (std::strlen(path) >= PATH_MAX)
        return path;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr || slash[1] == '\0')
        return path;
    // The folder keeps its last '/', so that "/" stays the root.
    const std::string_view folder(path, static_cast<std::size_t>(slash - path) + 1);
    if (m_fd < 0 || folder != m_strFolder) {
        Close();
        int fd = -1;
        do {
            fd = open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return path;
        m_fd = fd;
        m_strFolder.assign(folder);
    }
    folderFd = m_fd;
    return slash + 1;
}

}  // namespace pelkin
