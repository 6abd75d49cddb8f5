#include "app/DesktopSession.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
// Without WAYLAND_DISPLAY, Wayland's clients try "wayland-0".
bool WaylandDisplayAnswers()
{
    const char* named = Value("WAYLAND_DISPLAY");
    const std::string display = named ? named : "wayland-0";
    if (display.front() == '/')
        return CanConnect(display);
    const char* runtimeDir = Value("XDG_RUNTIME_DIR");
    return runtimeDir && CanConnect(std::string(runtimeDir) + "/" + display);
}

bool IsWayland(std::string_view platform)
{
    return platform == "wayland" || platform.starts_with("wayland-");
}

// Whether the platform's window system answers here; platforms without a display
// of their own (offscreen, a frame buffer) are left for Qt to start.
bool CanStart(std::string_view platform)
{
    if (IsWayland(platform))
        return WaylandDisplayAnswers();
    if (platform == "xcb") {
        const char* display = Value("DISPLAY");
        return display && XDisplayAnswers(display);
    }
    return true;
}

// The platforms to consider, each "name" or "name:arguments" as Qt takes them.
std::vector<std::string> CandidatePlatforms()
{
    const char* named = Value("QT_QPA_PLATFORM");
    if (!named)
        return {"wayland", "xcb"};
    std::vector<std::string> platforms;
    std::string_view rest = named;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        if (end != 0)
            platforms.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return platforms;
}

std::string PlatformName(const std::string& candidate)
{
    QString name = QString::fromLocal8Bit(candidate.substr(0, candidate.find(':')));
    return name.toLower().toStdString();
}

void PlatformFailureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    // Qt's own words here would suggest reinstalling; the desktop session is what is missing.
    std::fputs(kNoDesktopMessage, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

std::string Joined(const std::set<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// The platforms QT_QPA_PLATFORM names that are not installed, each in quotes; empty
// when it names none such (or is not set).
std::string UnknownPlatforms(const std::set<std::string>& installed)
{
    if (!Value("QT_QPA_PLATFORM"))
        return {};
    std::string unknown;
    for (const std::string& candidate : CandidatePlatforms()) {
        if (!installed.contains(PlatformName(candidate)))
            unknown += (unknown.empty() ? "\"" : ", \"") + PlatformName(candidate) + "\"";
    }
    return unknown;
}

}  // namespace

std::set<std::string> InstalledPlatforms()
{
    QStringList folders;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    const QString pluginPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!pluginPath.isEmpty())
        folders << pluginPath;
    std::set<std::string> platforms;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QPluginLoader plugin(dir.filePath(file));
            const QJsonArray keys = plugin.metaData().value(QStringLiteral("MetaData")).toObject()
                                        .value(QStringLiteral("Keys")).toArray();
            for (const auto& key : keys)
                platforms.insert(key.toString().toLower().toStdString());
        }
    }
    return platforms;
}

std::string FindPlatforms(const std::set<std::string>& installed)
{
    std::string platforms;
    for (const std::string& candidate : CandidatePlatforms()) {
        const std::string name = PlatformName(candidate);
        if (!installed.contains(name) || !CanStart(name))
            continue;
        if (!platforms.empty())
            platforms += ';';
        platforms += candidate;
    }
    return platforms;
}

std::string NoDesktopMessage(const std::set<std::string>& installed)
{
    std::string message;
    const std::string unknown = UnknownPlatforms(installed);
    if (!unknown.empty()) {
        message = "Pelkin cannot start: QT_QPA_PLATFORM names " + unknown + ", not installed here (installed: " +
                  Joined(installed) + "). Unset it to use the desktop session, or name one of those.\n";
        // The platform's name is what is wrong when a desktop session answers.
        if (CanStart("xcb") || WaylandDisplayAnswers())
            return message;
    }
    message += kNoDesktopMessage;
    if (!installed.contains("wayland") && WaylandDisplayAnswers())
        message += "A Wayland display answers, but Qt's Wayland platform is not installed "
                   "(on Debian: the package qt6-wayland).\n";
    return message;
}

void ExitOnPlatformFailure(bool on)
{
    qInstallMessageHandler(on ? PlatformFailureHandler : nullptr);
}

}  // namespace pelkin

