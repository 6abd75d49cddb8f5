/*
 * Opens a regular file and reads it forward in blocks, up to a limit fixed at opening. Both Open
 * forms end in OpenAt, which resets the state that Read then advances. Read tries ReadNoWait,
 * falls back to a waiting read, and passes a sized file's block that holds a NUL through
 * ReadAgain. The descriptor's position and m_nOffset move together, so re-reading goes through
 * pread, which leaves the position alone.
 */
#include "search/TextFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelkin {

TextFile::TextFile() = default;

TextFile::~TextFile()
{
    Close();
}

bool TextFile::Open(const char* path)
{
    return OpenAt(AT_FDCWD, path, ENAMETOOLONG);
}

bool TextFile::Open(const char* path, ParentFolder& folder)
{
    int folderFd = AT_FDCWD;
    // Cleared so that an errno left by an earlier call is not taken for a failure of Resolve
    // below.
    errno = 0;
    const char* name = folder.Resolve(path, folderFd);
    // A path left too long to open whole is so because its folder could not be held.
    return OpenAt(folderFd, name, errno != 0 ? errno : ENAMETOOLONG);
}

bool TextFile::OpenAt(int folderFd, const char* name, int tooLongError)
{
    Close();
    m_nOpenError = 0;
    if (std::strlen(name) >= PATH_MAX) {
        m_nOpenError = tooLongError;
        return false;
    }
    int fd = -1;
    do {
        fd = openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_nOpenError = errno;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_identity = FileIdentity(st.st_dev, st.st_ino);
    m_bEnded = false;
    m_nOffset = 0;
    m_bSized = st.st_size > 0;
    m_bEndedShort = false;
    m_bFailed = false;
    m_bNoWait = static_cast<bool>(m_diskWaitHook);
    m_nLimit = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : UNSIZED_READ_LIMIT;
    return true;
}

bool TextFile::ReadNoWait(char* buffer, std::size_t size, ssize_t& got)
{
    if (!m_bNoWait)
        return false;
    iovec span{buffer, size};
    // Offset -1 reads at the descriptor's position and moves it on, just as read does, so either
    // call can follow the other.
    got = preadv2(m_fd, &span, 1, -1, RWF_NOWAIT);
    if (got >= 0)
        return true;
    if (errno == EAGAIN)
        m_diskWaitHook();
    else if (errno == EOPNOTSUPP || errno == EINVAL)
        m_bNoWait = false;  // a file system that cannot tell: plain reads only
    else if (errno != EINTR)
        return true;  // a read error
    return false;
}

void TextFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_bEnded = true;
}

std::size_t TextFile::Read(char* buffer, std::size_t size)
{
    if (m_fd < 0 || m_bEnded || size == 0)
        return 0;
    // Cannot wrap: every request is cut to what is left, so m_nOffset never passes m_nLimit. With
    // a limit of 100 and 64 bytes read, a request for 64 becomes 36.
    if (m_nLimit - m_nOffset < size)
        size = static_cast<std::size_t>(m_nLimit - m_nOffset);
    if (size == 0) {
        m_bEnded = true;
        return 0;
    }
    if (m_readHook)
        m_readHook(m_nOffset);
    // Only a read that would have waited is asked again, once and waiting: a file
    // that answers EAGAIN itself (some of /proc when opened non-blocking) ends there,
    // as it always has.
    ssize_t got = 0;
    if (!ReadNoWait(buffer, size, got)) {
        do {
            got = read(m_fd, buffer, size);
        } while (got < 0 && errno == EINTR);
    }
    // Comes before the test of `got`, since the second read may find the end (0) or fail (-1).
    if (got > 0 && m_bSized && std::memchr(buffer, '\0', static_cast<std::size_t>(got)) != nullptr)
        got = ReadAgain(buffer, static_cast<std::size_t>(got));
    if (got <= 0) {
        m_bEnded = true;
        m_bFailed = got < 0;
        return 0;
    }
    m_nOffset += static_cast<std::uint64_t>(got);
    m_bEndedShort = static_cast<std::size_t>(got) < size;
    return static_cast<std::size_t>(got);
}

ssize_t TextFile::ReadAgain(char* buffer, std::size_t got)
{
    if (m_readHook)
        m_readHook(m_nOffset);
    // Read has not yet added the block to m_nOffset, so this is where the first read began.
    const auto at = static_cast<off_t>(m_nOffset);
    ssize_t again = 0;
    do {
        again = pread(m_fd, buffer, got, at);
    } while (again < 0 && errno == EINTR);
    // The next read goes on from the end of what counts, not of the first read.
    if (again >= 0 && static_cast<std::size_t>(again) != got)
        lseek(m_fd, at + again, SEEK_SET);
    return again;
}

bool TextFile::StillHolds(const char* bytes, std::size_t count, std::uint64_t offset)
{
    if (!m_pAgain)
        m_pAgain = std::make_unique_for_overwrite<char[]>(AGAIN_SIZE);
    char* const again = m_pAgain.get();
    while (count > 0 && m_fd >= 0) {
        const std::size_t part = std::min(count, AGAIN_SIZE);
        ssize_t got = 0;
        do {
            got = pread(m_fd, again, part, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        // A short read is compared for what it brought and the loop asks for the rest; 0 means the
        // file now ends before the bytes do.
        if (got <= 0 || std::memcmp(again, bytes, static_cast<std::size_t>(got)) != 0)
            return false;
        bytes += got;
        count -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return count == 0;
}

}  // namespace pelkin
