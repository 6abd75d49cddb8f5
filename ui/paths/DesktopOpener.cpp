#include "ui/paths/DesktopOpener.h"

#include <QByteArray>
#include <QDesktopServices>

#include "ui/paths/PathText.h"

namespace pelkin {

QUrl LocalFileUrl(std::string_view pathBytes)
{
    const std::string path = AbsolutePath(pathBytes);
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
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
