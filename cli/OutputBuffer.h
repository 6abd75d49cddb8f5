#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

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
    // The bytes held, for output to be appended in place (call Appended after).
    std::string& Pending() { return m_data; }
    // Output was appended to Pending(): writes the block out once it is full.
    void Appended()
    {
        if (m_data.size() >= m_nCapacity)
            Flush();
    }
    // Writes out what is held. False once any write has failed.
    bool Flush();
    // errno of the first failed write, 0 when none failed.
    int Error() const { return m_nError; }
    // Called once, with the errno, when a write first fails (the front end ends the run there).
    void SetFailureHandler(std::function<void(int error)> handler) { m_onFailure = std::move(handler); }

private:
    void WriteAll(const char* data, std::size_t size);

    int m_fd;
    std::string m_data;  // held; its room (the capacity and a little more) is kept
    std::size_t m_nCapacity;
    int m_nError = 0;
    std::function<void(int error)> m_onFailure;
};

}  // namespace pelkin
