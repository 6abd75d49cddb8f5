#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace pelkin {

// Collects output in one large block and writes it to a file descriptor with write(2)
// when the block is full, on Flush and on destruction. Remembers the first write failure;
// after it, further output is dropped.
class OutputBuffer {
public:
    explicit OutputBuffer(int fd, std::size_t capacity = 1 << 20);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Append(std::string_view bytes);
    void Append(char byte);
    // Writes out what is held. False once any write has failed.
    bool Flush();
    // errno of the first failed write, 0 when none failed.
    int Error() const { return m_nError; }

private:
    void WriteAll(const char* data, std::size_t size);

    int m_fd;
    std::unique_ptr<char[]> m_pData;
    std::size_t m_nCapacity;
    std::size_t m_nSize = 0;
    int m_nError = 0;
};

}  // namespace pelkin
