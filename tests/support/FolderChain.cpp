/*
 * Builds a chain of nested folders one level at a time, each made and opened relative to the
 * descriptor of the one above. A failed system call goes to Refused, which closes that descriptor
 * and throws.
 */
#include "tests/support/FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pelkin::test {

namespace {

// Throws for the step `what` at `depth`, closing `fd` (the folder above) first.
[[noreturn]] void Refused(const char* what, int depth, const std::string& root, int fd)
{
    // Saved first because close may overwrite errno.
    const int error = errno;
    if (fd >= 0)
        close(fd);
    throw std::runtime_error(std::string(what) + " at depth " + std::to_string(depth) + " below " + root + ": " +
                             std::strerror(error));
}

}  // namespace

std::string MakeFolderChain(const std::string& root, int levels, const std::string& name,
                            const std::function<std::string(int depth)>& fileContent)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Refused("open", 0, root, fd);
    std::string path = root;
    for (int depth = 1; depth <= levels; ++depth) {
        // A folder of this name already there counts as a failure too, so the root must not hold
        // one.
        if (mkdirat(fd, name.c_str(), 0755) != 0)
            Refused("mkdirat", depth, root, fd);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0)
            Refused("openat", depth, root, fd);
        // The upper folder is closed once the lower one is open, so the number of open descriptors
        // does not grow with the depth.
        close(fd);
        fd = next;
        // Built only to be returned; no system call is given this long path.
        path += "/" + name;
        const std::string content = fileContent(depth);
        const int file = openat(fd, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0)
            Refused("create f.txt", depth, root, fd);
        // A write of fewer bytes than asked for counts as failed.
        const bool written = write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        close(file);
        if (!written)
            Refused("write f.txt", depth, root, fd);
    }
    close(fd);
    return path;
}

}  // namespace pelkin::test
