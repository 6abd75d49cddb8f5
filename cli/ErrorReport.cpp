/*
 * Sends each message, prefixed and ended with a line feed, straight to a descriptor after flushing
 * the output buffer, which it refers to but does not own.
 */
#include "cli/ErrorReport.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelkin {

ErrorReport::ErrorReport(OutputBuffer& out, int fd) : m_out(out), m_fd(fd) {}

void ErrorReport::Say(std::string_view message)
{
    m_out.Flush();
    std::string line = "pelkin-find: ";
    line.append(message);
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = write(m_fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;  // nowhere left to say it
        // After a partial write the next turn sends just the remainder.
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace pelkin
