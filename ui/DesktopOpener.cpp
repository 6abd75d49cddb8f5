#include "ui/DesktopOpener.h"

#include <unistd.h>

#include <climits>

#include <QByteArray>
#include <QDesktopServices>

namespace pelkin {

namespace {

// The path as the process would open it: a relative one below the current folder.
QByteArray AbsolutePath(std::string_view pathBytes)
{
    QByteArray bytes(pathBytes.data(), static_cast<qsizetype>(pathBytes.size()));
    if (bytes.startsWith('/'))
        return bytes;
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr)
        return bytes;
    QByteArray absolute(folder);
    if (!absolute.endsWith('/'))
        absolute += '/';
    return absolute + bytes;
}

}  // namespace

QUrl LocalFileUrl(std::string_view pathBytes)
{
    const QByteArray bytes = AbsolutePath(pathBytes);
    // Percent-encoding keeps the exact bytes; only '/' stays as it is.
    const QByteArray encodedPath = bytes.toPercentEncoding("/");
    const QByteArray prefix = bytes.startsWith('/') ? QByteArrayLiteral("file://") : QByteArrayLiteral("file:");
    return QUrl::fromEncoded(prefix + encodedPath, QUrl::StrictMode);
}

void OpenWithDesktop(std::string_view pathBytes)
{
    QDesktopServices::openUrl(LocalFileUrl(pathBytes));
}

}  // namespace pelkin
