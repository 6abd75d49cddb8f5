#include "app/DesktopSession.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pelkin {

namespace {

const char* Value(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Connects to a local socket by name; an abstract name starts with '\0'.
bool CanConnect(const std::string& name)
{
    sockaddr_un address{};
    if (name.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    const bool connected = ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(socketFd);
    return connected;
}

// Whether an X display answers. Only local displays (":N", "unix:N" or a socket
// path) are tried; a display on another host is left for Qt to reach.
bool XDisplayAnswers(const std::string& display)
{
    if (display.front() == '/')
        return CanConnect(display.substr(0, display.rfind(':')));
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return true;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    return CanConnect(std::string(1, '\0') + socketPath) || CanConnect(socketPath);
}

// Whether the Wayland display answers: a socket path, or a name in the runtime folder.
bool WaylandDisplayAnswers(const std::string& display)
{
    if (display.front() == '/')
        return CanConnect(display);
    const char* runtimeDir = Value("XDG_RUNTIME_DIR");
    return runtimeDir && CanConnect(std::string(runtimeDir) + "/" + display);
}

}  // namespace

DesktopSession FindDesktopSession()
{
    if (Value("QT_QPA_PLATFORM"))
        return DesktopSession::Default;
    const char* wayland = Value("WAYLAND_DISPLAY");
    if (wayland && WaylandDisplayAnswers(wayland))
        return DesktopSession::Default;
    const char* display = Value("DISPLAY");
    return display && XDisplayAnswers(display) ? DesktopSession::X11 : DesktopSession::None;
}

}  // namespace pelkin
