/*
 * Makes a uniquely named folder under /tmp and deletes its tree when the object dies. RemoveTree
 * works with descriptors and single names rather than full paths: it clears a folder's files,
 * steps into a sub-folder and, once none is left, returns through ".." and removes the folder it
 * came from. The names on the way down are kept in a stack, so depth costs memory but neither
 * descriptors nor recursion.
 */
#include "tests/hostile/ScratchFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace pelkin::hostile {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Looks at the entry itself, so a link to a folder counts as a file and is unlinked with its
// target untouched.
bool IsRealDirectory(int dirFd, const char* name)
{
    struct stat st;
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Deletes every non-folder entry of dirFd and returns the name of one
// sub-folder that is left, if any.
std::optional<std::string> ClearFilesAndFindFolder(int dirFd)
{
    // closedir also closes the descriptor it was given, so it gets a duplicate and dirFd stays
    // open for the caller.
    int listFd = dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (dir == nullptr) {
        if (listFd >= 0)
            close(listFd);
        return std::nullopt;
    }
    std::optional<std::string> folder;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (IsRealDirectory(dirFd, name.c_str()))
            folder = name;
        else
            unlinkat(dirFd, name.c_str(), 0);
    }
    closedir(dir);
    return folder;
}

}  // namespace

void RemoveTree(const std::string& path)
{
    chmod(path.c_str(), 0700);
    int fd = open(path.c_str(), kDirFlags);
    if (fd < 0) {
        unlink(path.c_str());
        return;
    }
    std::vector<std::string> descent;
    for (;;) {
        std::optional<std::string> folder = ClearFilesAndFindFolder(fd);
        if (folder) {
            // The owner's bits come first, since a folder without them could be neither listed nor
            // entered by an ordinary user.
            fchmodat(fd, folder->c_str(), 0700, 0);
            int child = openat(fd, folder->c_str(), kDirFlags);
            if (child >= 0) {
                descent.push_back(*folder);
                close(fd);
                fd = child;
                continue;
            }
            if (unlinkat(fd, folder->c_str(), AT_REMOVEDIR) == 0)
                continue;
            break;  // neither enterable nor removable: leave the rest
        }
        if (descent.empty())
            break;
        // Opening ".." gives a new descriptor, so the parent's listing starts at its beginning.
        int parent = openat(fd, "..", kDirFlags);
        close(fd);
        if (parent < 0)
            return;
        unlinkat(parent, descent.back().c_str(), AT_REMOVEDIR);
        descent.pop_back();
        fd = parent;
    }
    close(fd);
    rmdir(path.c_str());
}

ScratchFolder::ScratchFolder()
{
    char name[] = "/tmp/pelkin-hostile-XXXXXX";
    if (mkdtemp(name) == nullptr)
        std::abort();
    chmod(name, 0755);
    m_strPath = name;
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(m_strPath);
}

std::string ScratchFolder::operator/(const std::string& relative) const
{
    return m_strPath + "/" + relative;
}

}  // namespace pelkin::hostile
