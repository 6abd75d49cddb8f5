/*
 * Creates the files, folders, links, pipes and sockets that the tests search, and reads content
 * and names back for their expectations. The builders go through Refused on a failed system call,
 * which prints the path and aborts, whereas the two readers return an empty result when they
 * cannot open their path. The deep and wide trees share WriteFileAt, which creates a file by its
 * name within an open folder, so the length of the full path does not matter.
 */
#include "tests/hostile/TreeBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelkin::hostile {

namespace {

// The message takes its reason from errno, so no other call that may change errno should come
// between the failure and this one.
[[noreturn]] void Refused(const char* what, const std::string& path)
{
    std::fprintf(stderr, "fixture: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::abort();
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    size_t done = 0;
    // write may accept fewer bytes than it was offered, so the loop goes on from the first byte
    // not yet written. Empty bytes make no call at all.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            Refused("write", path);
        done += static_cast<size_t>(n);
    }
}

// shownPath serves the failure message alone; the file is found through dirFd and name.
void WriteFileAt(int dirFd, const char* name, std::string_view bytes, const std::string& shownPath)
{
    int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Refused("create", shownPath);
    WriteAll(fd, bytes, shownPath);
    close(fd);
}

}  // namespace

void WriteFile(const std::string& path, std::string_view bytes, unsigned mode)
{
    WriteFileAt(AT_FDCWD, path.c_str(), bytes, path);
    // The mode is set after the content is written. The umask would trim a mode given at creation,
    // a replaced file would keep its old one, and a mode such as 0000 still allows the content to
    // be written first.
    SetMode(path, mode);
}

void MakeFolder(const std::string& path, unsigned mode)
{
    // The chmod is needed because mkdir applies the umask to its mode.
    if (mkdir(path.c_str(), 0755) != 0 || chmod(path.c_str(), mode) != 0)
        Refused("mkdir", path);
}

void SetMode(const std::string& path, unsigned mode)
{
    if (chmod(path.c_str(), mode) != 0)
        Refused("chmod", path);
}

void MakeFifo(const std::string& path)
{
    if (mkfifo(path.c_str(), 0644) != 0)
        Refused("mkfifo", path);
}

void MakeUnixSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path)
        Refused("socket path too long", path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Refused("bind", path);
    // Closing the socket does not remove its entry from the folder; that takes an unlink.
    close(fd);
}

void MakeLink(const std::string& target, const std::string& path)
{
    if (symlink(target.c_str(), path.c_str()) != 0)
        Refused("symlink", path);
}

void MakeSparseFile(const std::string& path, std::string_view head, long long size,
                    std::string_view tail)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Refused("create", path);
    WriteAll(fd, head, path);
    // The file is stretched to where the tail begins. With size 100 and a tail of 7 bytes it
    // becomes 93 long, and the tail fills bytes 93 to 99. size must be at least head and tail
    // together, or this would cut into the head.
    if (ftruncate(fd, size - static_cast<long long>(tail.size())) != 0 ||
        lseek(fd, 0, SEEK_END) < 0)
        Refused("ftruncate", path);
    WriteAll(fd, tail, path);
    close(fd);
}

std::vector<std::string> BuildDeepChain(const std::string& root, int levels,
                                        const std::string& folderName,
                                        const std::string& fileName, std::string_view content)
{
    return BuildDeepChain(root, levels, folderName, std::vector<std::string>{fileName}, content);
}

// Holds one folder open at a time and makes the next one relative to it, while shown grows as
// plain text for the result and messages. fileNames must not be empty when levels is above 0,
// since its size is the divisor that picks the name.
std::vector<std::string> BuildDeepChain(const std::string& root, int levels,
                                        const std::string& folderName,
                                        const std::vector<std::string>& fileNames,
                                        std::string_view content)
{
    std::vector<std::string> files;
    std::string shown = root;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Refused("open", root);
    for (int level = 0; level < levels; ++level) {
        if (mkdirat(fd, folderName.c_str(), 0755) != 0)
            Refused("mkdirat", shown);
        int child = openat(fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0)
            Refused("openat", shown);
        close(fd);
        fd = child;
        shown += "/" + folderName;
        // With two names, levels 0, 1 and 2 take the first, the second and the first again.
        const std::string& fileName = fileNames[static_cast<std::size_t>(level) % fileNames.size()];
        WriteFileAt(fd, fileName.c_str(), content, shown);
        files.push_back(shown + "/" + fileName);
    }
    close(fd);
    return files;
}

long BuildWideTree(const std::string& root, int folders, int filesPerFolder,
                   std::string_view content)
{
    long made = 0;
    for (int f = 0; f < folders; ++f) {
        char folderName[16];
        // Folder 7 and file 42 give "d007/f00042.txt". The numbers are padded to at least three
        // and five digits, so paths keep one length up to 1000 folders and 100000 files.
        std::snprintf(folderName, sizeof folderName, "d%03d", f);
        std::string folder = root + "/" + folderName;
        MakeFolder(folder);
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            Refused("open", folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            char fileName[24];
            std::snprintf(fileName, sizeof fileName, "f%05d.txt", i);
            WriteFileAt(fd, fileName, content, folder);
            ++made;
        }
        close(fd);
    }
    return made;
}

std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t n;
    // Reads until the end rather than up to a reported size, so it also works for files under
    // /proc.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

std::vector<std::string> ListedNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

}  // namespace pelkin::hostile
