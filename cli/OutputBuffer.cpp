#include "cli/OutputBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pelkin {

namespace {

// Room kept beyond the capacity, so that a row appended in place to a block that is
// nearly full seldom makes it grow.
constexpr std::size_t SLACK = 64 * 1024;

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : m_fd(fd), m_nCapacity(capacity)
{
    m_data.reserve(capacity + SLACK);
    // A pipe that holds a whole block takes it in one go, instead of waking its
    // reader and waiting for it at every page or so (the system's limit for others
    // than root is 1 MiB by default; refused, the pipe stays as it is).
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && fcntl(fd, F_GETPIPE_SZ) < static_cast<int>(capacity))
        fcntl(fd, F_SETPIPE_SZ, static_cast<int>(capacity));
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Append(std::string_view bytes)
{
    if (m_data.size() + bytes.size() > m_nCapacity) {
        Flush();
        if (bytes.size() >= m_nCapacity) {
            WriteAll(bytes.data(), bytes.size());
            return;
        }
    }
    m_data.append(bytes);
}

void OutputBuffer::Append(char byte)
{
    if (m_data.size() >= m_nCapacity)
        Flush();
    m_data += byte;
}

bool OutputBuffer::Flush()
{
    WriteAll(m_data.data(), m_data.size());
    m_data.clear();
    return m_nError == 0;
}

void OutputBuffer::WriteAll(const char* data, std::size_t size)
{
    while (size > 0 && m_nError == 0) {
        const ssize_t written = write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            if (m_onFailure)
                m_onFailure(m_nError);
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace pelkin
