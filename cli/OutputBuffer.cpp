#include "cli/OutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelkin {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : m_fd(fd), m_pData(std::make_unique_for_overwrite<char[]>(capacity)), m_nCapacity(capacity)
{
}

OutputBuffer::~OutputBuffer()
{
    Flush();
}

void OutputBuffer::Append(std::string_view bytes)
{
    if (m_nSize + bytes.size() > m_nCapacity) {
        Flush();
        if (bytes.size() >= m_nCapacity) {
            WriteAll(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(m_pData.get() + m_nSize, bytes.data(), bytes.size());
    m_nSize += bytes.size();
}

void OutputBuffer::Append(char byte)
{
    if (m_nSize == m_nCapacity)
        Flush();
    m_pData[m_nSize++] = byte;
}

bool OutputBuffer::Flush()
{
    WriteAll(m_pData.get(), m_nSize);
    m_nSize = 0;
    return m_nError == 0;
}

void OutputBuffer::WriteAll(const char* data, std::size_t size)
{
    while (size > 0 && m_nError == 0) {
        const ssize_t written = write(m_fd, data, size);
        if (written < 0) {
            if (errno != EINTR)
                m_nError = errno;
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace pelkin
