/*
 * Makes uniquely named scratch folders, fills them and takes them down again. The constructor
 * keeps the path mkdtemp made, the file and folder helpers build on that path, and the destructor
 * hands it to RemoveTree. RemoveTree walks down and up the tree by descriptors relative to the
 * folder it is in, while ClearFilesAndFindFolder empties each level of files and names the next
 * folder to enter.
 */
#include "tests/support/TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pelkin::test {

namespace {

// O_NOFOLLOW makes opening a symbolic link fail and O_DIRECTORY does so for anything but a folder,
// so RemoveTree does not enter a linked folder.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsRealDirectory(int dirFd, const char* name)
{
    struct stat st;
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Deletes every non-folder entry of dirFd and returns the name of one
// sub-folder that is left, if any.
std::optional<std::string> ClearFilesAndFindFolder(int dirFd)
{
    // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
    // dirFd stays open for the caller.
    int listFd = dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (dir == nullptr) {
        // A failed fdopendir has not taken the descriptor over, so it is closed here.
        if (listFd >= 0)
            close(listFd);
        return std::nullopt;
    }
    std::optional<std::string> folder;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // A link to a folder is not a real directory, so the link itself is unlinked and its
        // target stays.
        if (IsRealDirectory(dirFd, name.c_str()))
            folder = name;
        else
            unlinkat(dirFd, name.c_str(), 0);
    }
    closedir(dir);
    return folder;
}

}  // namespace

bool RemoveTree(const std::string& path)
{
    chmod(path.c_str(), 0700);
    int fd = open(path.c_str(), kDirFlags);
    // A file or a link cannot be opened with these flags and is unlinked instead. ENOENT from that
    // unlink counts as success, since the path is gone.
    if (fd < 0)
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    // The names of the folders entered below path, the last being the one fd stands in. Inside
    // path/a/b it holds a and b, and after climbing to a its last entry tells which folder to
    // remove there.
    std::vector<std::string> descent;
    for (;;) {
        std::optional<std::string> folder = ClearFilesAndFindFolder(fd);
        if (folder) {
            std::ignore = fchmodat(fd, folder->c_str(), 0700, 0);  // when it fails, so does the openat
            int child = openat(fd, folder->c_str(), kDirFlags);
            if (child >= 0) {
                descent.push_back(*folder);
                close(fd);
                fd = child;
                continue;
            }
            // A folder that cannot be opened can still go when it is empty.
            if (unlinkat(fd, folder->c_str(), AT_REMOVEDIR) == 0)
                continue;
            break;  // neither enterable nor removable: leave the rest
        }
        if (descent.empty())
            break;
        // Opening ".." gives a new descriptor whose listing starts at the first entry, so
        // sub-folders still left in the parent are found.
        int parent = openat(fd, "..", kDirFlags);
        close(fd);
        if (parent < 0)
            return false;
        fd = parent;
        // A folder that stays (something in it could not go) would be found again: stop.
        if (unlinkat(fd, descent.back().c_str(), AT_REMOVEDIR) != 0)
            break;
        descent.pop_back();
    }
    close(fd);
    // This rmdir decides the result: it fails when anything was left inside.
    return rmdir(path.c_str()) == 0;
}

std::string TempDir::DefaultBase()
{
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

TempDir::TempDir(const std::string& base)
{
    // mkdtemp replaces the six X in place, so it needs a writable string, and it creates the
    // folder with mode 0700.
    std::string templ = base + "/pelkin-test-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed below " + base);
    chmod(templ.c_str(), 0755);
    m_strPath = templ;
}

TempDir::~TempDir()
{
    RemoveTree(m_strPath);
}

std::string TempDir::operator/(std::string_view relative) const
{
    return m_strPath + "/" + std::string(relative);
}

std::string TempDir::MakeDir(std::string_view relative) const
{
    std::string full = m_strPath;
    std::size_t start = 0;
    // Makes one folder per non-empty part: "a//b" creates "a", skips the empty part between the
    // slashes, then creates "a/b". The result of mkdir is not looked at, so folders that already
    // exist are no obstacle.
    while (start <= relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            slash = relative.size();
        if (slash > start) {
            full += '/';
            full.append(relative.substr(start, slash - start));
            mkdir(full.c_str(), 0755);
        }
        start = slash + 1;
    }
    return full;
}

std::string TempDir::WriteFile(std::string_view relative, std::string_view content) const
{
    std::size_t slash = relative.rfind('/');
    if (slash != std::string_view::npos)
        MakeDir(relative.substr(0, slash));
    std::string full = *this / relative;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

}  // namespace pelkin::test
